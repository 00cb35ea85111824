// The player page (index.html) in Debian's Chromium, against the native
// program: the whole show's frames and samples, the player's keys, F12,
// Escape, the touch controls on a phone, and the parameters it refuses.
//   node --test web/test/player.test.mjs     (scripts/test-web.sh sets the paths)
// MERIDOVANTE_WEB: the built site; MERIDOVANTE_NATIVE: the native build;
// MERIDOVANTE_ARTEFACTS: where screenshots go.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, test } from "node:test";
import { ARTEFACTS, samplePicture, siteInChromium, storageKept, withPage } from "./harness.js";
import { hostileQueries } from "./hostile.js";
import { EFFECTS, framesRightAfterTheLast, native, nativePictures, nativeShow, TIME } from "./native.mjs";
import { decodePng, rgbHash } from "./png.mjs";

const SAMPLE_PERIOD = 288;  // oscillator periods per AdLib sample
const WAV_HEADER = 44;

const site = siteInChromium();

// Frame steps ('.') while paused, until the picture on screen is of one of
// `frames`: each step shows exactly one retrace more.
async function stepUntil(player, frames) {
    for (let i = 0; i < 10; i++) {
        const before = await player.state();
        await player.page.keyboard.press(".");
        const now = await player.until((s) => s.presented > before.presented, 5, "a frame step");
        assert.equal(now.presented, before.presented + 1, "retraces shown by one step");
        assert.ok(now.shownFrame - before.shownFrame <= 1, `a step from ${before.shownFrame} to ${now.shownFrame}`);
        assert.ok(now.paused);
        if (frames.has(now.shownFrame)) return now;
    }
    throw new Error("ten steps and no frame right after the one before");
}

// A paced run of the page with its test interface, ready.
async function openPlayer(parameters = "", contextOptions = {}) {
    const opened = await site.open(`?test&time=${TIME}${parameters}`, contextOptions);
    await opened.page.waitForFunction(() => window.meridovanteTest !== undefined);
    await opened.page.evaluate(() => window.meridovanteTest.ready);
    const state = () => opened.page.evaluate(() => window.meridovanteTest.state());
    const picture = () => opened.page.evaluate(() => window.meridovanteTest.picture());
    // Polls the page's state until `predicate` holds for it (or `seconds` pass).
    const until = async (predicate, seconds = 20, what = "the page") => {
        const end = Date.now() + seconds * 1000;
        for (;;) {
            const now = await state();
            if (predicate(now)) return now;
            if (Date.now() > end) throw new Error(`${what}: not within ${seconds} s: ${JSON.stringify(now)}`);
            await opened.page.waitForTimeout(20);
        }
    };
    return { ...opened, state, picture, until };
}

describe("the player page", () => {
    for (const adapter of ["vga", "ega", "cga"]) {
        test(`${adapter.toUpperCase()}: the whole show's frames and samples are the native run's`, { timeout: 120_000 },
            async () => {
                await withPage(site.open(`?test=captures&time=${TIME}&adapter=${adapter}`), async (opened) => {
                    const { page } = opened;
                    await page.waitForFunction(() => window.meridovanteTest !== undefined);
                    const ended = await page.evaluate(() => window.meridovanteTest.ended);
                    const read = async (name) => Buffer.from(await page.evaluate((file) =>
                        window.meridovanteTest.readFile(file), name), "base64");
                    const summary = (await read("summary.txt")).toString("latin1");
                    const wav = await read("show.wav");
                    const { text, summary: expected, wav: nativeWav } = nativeShow(adapter);
                    assert.equal(summary.split("\n").length, expected.split("\n").length, "frames in the summary");
                    assert.equal(summary, expected, "the per-frame video-memory hashes");
                    const hash = (bytes) => createHash("sha256").update(bytes).digest("hex");
                    console.log(`${adapter}: ${expected.split("\n").length - 1} frames equal; ` +
                        `${(wav.length - WAV_HEADER) / 2} samples, sha256 ${hash(wav).slice(0, 16)} ` +
                        `(native ${hash(nativeWav).slice(0, 16)})`);
                    assert.equal(hash(wav), hash(nativeWav), "the samples");
                    assert.deepEqual(ended, { status: 0, text });
                });
            });
    }

    test("Space holds the picture and the PC's time; . shows one frame more, the native one", { timeout: 60_000 },
        async () => {
            await withPage(openPlayer(), async (player) => {
                const { page } = player;
                await player.until((s) => s.shownFrame > 1000, 30, "the show");
                await page.keyboard.press("Space");
                const paused = await player.until((s) => s.paused);
                const held = await player.picture();
                await page.waitForTimeout(1000);
                const later = await player.state();
                assert.equal(later.emulatedTicks, paused.emulatedTicks, "virtual time passed while paused");
                assert.equal(later.shownFrame, paused.shownFrame);
                assert.deepEqual(await player.picture(), held);
                // Each step one frame on, the last one's picture compared.
                await stepUntil(player, framesRightAfterTheLast());
                const shown = await player.picture();
                // The controls, shown by a move of the pointer (the README's picture).
                await page.mouse.move(480, 300);
                await page.waitForSelector("#controls.shown");
                await page.waitForTimeout(300);  // faded in
                await page.screenshot({ path: join(ARTEFACTS, "player-controls.png") });
                const expected = nativePictures([shown.frame])[shown.frame];
                assert.equal(shown.hash, rgbHash(expected.rgb), `the picture of frame ${shown.frame}`);
                assert.ok((await player.state()).paused);
                await page.keyboard.press("Space");
                await player.until((s) => !s.paused && s.shownFrame > shown.frame + 30, 10, "going on");
            });
        });

    test("Page Down reaches each effect's first frame as the native run shows it, Page Up goes back",
        { timeout: 120_000 }, async () => {
            // --start-frame needs a viewer; its frames are the whole show's from that frame on.
            const expected = nativePictures(EFFECTS.map((effect) => effect.first));
            await withPage(openPlayer(), async (player) => {
                const { page } = player;
                const times = [];
                try {
                    await player.until((s) => s.snapshots.length === EFFECTS.length && s.shownFrame > 10, 30, "the look-ahead");
                    // Paused, each jump stops at the new place's first frame.
                    await page.keyboard.press("Space");
                    const arrive = async (key, index) => {
                        const before = (await player.state()).jumps.length;
                        await page.keyboard.press(key);
                        const now = await player.until((s) => s.jumps.length > before, 10, `${key} to ${EFFECTS[index].name}`);
                        const jump = now.jumps.at(-1);
                        assert.equal(jump.frame, EFFECTS[index].first, `${key}: the frame reached`);
                        assert.equal(jump.hash, rgbHash(expected[EFFECTS[index].first].rgb),
                            `${key}: the picture of ${EFFECTS[index].name}'s first frame`);
                        times.push({ key, to: EFFECTS[index].name, ms: jump.ms, playing: !now.paused });
                    };
                    for (let i = 1; i < EFFECTS.length; i++) await arrive("PageDown", i);
                    for (let i = EFFECTS.length - 2; i >= 0; i--) await arrive("PageUp", i);
                    // Playing: the same place, with the sound a run started there makes.
                    await page.keyboard.press("Space");
                    const tap = page.evaluate(() => window.meridovanteTest.tapSound(8192));
                    await arrive("PageDown", 1);
                    const { begunAt, samples } = await tap;
                    const folder = mkdtempSync(join(tmpdir(), "meridovante-jump-"));
                    native(["--frames", String(EFFECTS[2].first), "--wav", join(folder, "show.wav")]);
                    const wav = readFileSync(join(folder, "show.wav"));
                    const first = Math.ceil(begunAt / SAMPLE_PERIOD);
                    const nativeSamples = [];
                    for (let i = 0; i < samples.length; i++) nativeSamples.push(wav.readInt16LE(WAV_HEADER + 2 * (first + i)));
                    assert.deepEqual(samples, nativeSamples, `the samples after the jump (from sample ${first})`);
                } finally {
                    console.log(`jumps, from the key event to the first picture presented: ${
                        times.map((t) => `${t.key} ${t.to} ${t.ms.toFixed(1)} ms${t.playing ? " (playing)" : ""}`).join(", ")}`);
                }
            });
        });

    test("?effect=NAME starts the show at that effect's first frame", { timeout: 60_000 }, async () => {
        const rotozoom = EFFECTS.find((effect) => effect.name === "rotozoom");
        const expected = nativePictures([rotozoom.first])[rotozoom.first];
        await withPage(openPlayer("&effect=rotozoom"), async (player) => {
            const now = await player.until((s) => s.jumps.length === 1, 20, "the start at the rotozoom");
            assert.equal(now.jumps[0].frame, rotozoom.first);
            assert.equal(now.jumps[0].hash, rgbHash(expected.rgb), "the first picture");
        });
    });

    test("F12 downloads the picture on screen as native --screenshot writes it", { timeout: 60_000 }, async () => {
        await withPage(openPlayer(), async (player) => {
            const { page } = player;
            await player.until((s) => s.shownFrame > 900, 30, "the dots");
            await page.keyboard.press("Space");
            await player.until((s) => s.paused);
            const { shownFrame } = await stepUntil(player, framesRightAfterTheLast());
            const download = page.waitForEvent("download");
            await page.keyboard.press("F12");
            const file = await (await download).path();
            const ours = decodePng(readFileSync(file));
            const theirs = nativePictures([shownFrame], { raw: false })[shownFrame];
            assert.deepEqual([ours.width, ours.height], [theirs.width, theirs.height]);
            assert.ok(ours.rgb.equals(theirs.rgb), `F12's picture of frame ${shownFrame} differs from native --screenshot's`);
        });
    });

    test("Escape ends the show the normal way, its closing text on the emulated text screen", { timeout: 60_000 },
        async () => {
            await withPage(openPlayer(), async (player) => {
                const { page } = player;
                await player.until((s) => s.shownFrame > 100);
                await page.keyboard.press("Escape", { delay: 150 });  // held as a person would
                const ended = await page.evaluate(() => window.meridovanteTest.ended);
                assert.deepEqual(ended, { status: 0, text: native(["--frames", "1"]) });
                await page.waitForTimeout(200);
                await page.screenshot({ path: join(ARTEFACTS, "player-ended.png") });
                // Grey text on black: lit in the top rows (the four lines), dark below.
                const sample = await samplePicture(page);
                assert.ok(sample.top > 3 && sample.middle < 1, `no text screen: ${JSON.stringify(sample)}`);
                assert.equal(await page.locator("#error").isHidden(), true);
            });
        });

    test("on a phone (390x844, touch) a tap shows the controls; they pause and go to the next effect",
        { timeout: 60_000 }, async () => {
            await withPage(openPlayer("", { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true }), async (player) => {
                const { page } = player;
                await player.until((s) => s.snapshots.length > 1 && s.shownFrame > 30, 20);
                assert.equal(await page.locator("#controls").isVisible(), false, "the controls before a tap");
                await page.tap("#screen");
                await page.waitForSelector("#controls.shown");
                await page.waitForTimeout(300);  // faded in
                await page.screenshot({ path: join(ARTEFACTS, "player-phone.png") });
                await page.tap("#playpause");
                await player.until((s) => s.paused, 5, "the pause button");
                await page.tap("#next");
                const now = await player.until((s) => s.jumps.length === 1, 10, "the next button");
                assert.equal(now.shownFrame, EFFECTS[1].first);
                await page.tap("#playpause");
                await player.until((s) => !s.paused && s.shownFrame > EFFECTS[1].first + 20, 10, "play");
                // The timeline jumps to an effect's first frame.
                await page.tap("#timeline button:nth-child(4)");
                await player.until((s) => s.jumps.length === 2 && s.jumps[1].to === EFFECTS[3].first, 10, "the timeline");
            });
        });

    test("the start button starts the show once, with the adapter of ?adapter chosen; nothing is stored", { timeout: 60_000 }, async () => {
        await withPage(site.open("?adapter=cga&time=12:00:00.00"), async (opened) => {
            const { page } = opened;
            await page.waitForSelector("#start:not([hidden])");
            assert.equal(await page.locator("input[name=adapter]:checked").getAttribute("value"), "cga");
            assert.ok(!opened.requests.some((url) => url.includes("meridovante-pc.wasm")), "started before the button");
            const url = page.url();
            await page.focus("#play");
            await Promise.all([page.keyboard.press("Space"), page.keyboard.press("Space")]);
            await page.waitForFunction(() => document.getElementById("screen").height === 200, null, { timeout: 10_000 });
            await page.waitForTimeout(1000);
            assert.equal(page.url(), url);
            // Once for the page's PC, once for its look-ahead.
            assert.equal(opened.requests.filter((url) => url.includes("meridovante-pc.wasm")).length, 2);
            await page.screenshot({ path: join(ARTEFACTS, "player-cga.png") });
            assert.deepEqual(await storageKept(page), { cookies: "", local: [], session: [], databases: [], folders: [] });
        });
    });

    test("refuses bad parameters with a message, before starting anything", { timeout: 60_000 }, async () => {
        const queries = [
            ...hostileQueries("adapter"),
            ...hostileQueries("effect"),
            ...hostileQueries("scale"),
            ["?autostart&test=constructor", /Unknown test "constructor"/],
            ["?autostart&effect=plasmas", /Unknown effect "plasmas" \(known: group-logo, dots,/],
            ["?autostart&time=24:00:00", /Not a time of day: "24:00:00"/],
            ["?autostart&time=12:00&time=13:00", /"time" is given more than once/],
            ["?autostart=1", /"autostart" takes no value/],
            ["?speed=max", /Unknown parameter "speed"/],
        ];
        await withPage(site.open(""), async (opened) => {
            for (const [search, message] of queries) {
                const before = opened.requests.length;
                await opened.page.goto(`${site.origin}/${search}`);
                const error = opened.page.locator("#error");
                await error.waitFor();
                assert.match(await error.textContent(), message, search);
                assert.equal(await opened.page.evaluate(() => window.meridovanteTest), undefined);
                const started = opened.requests.slice(before).filter((url) => url.includes("meridovante-pc.wasm"));
                assert.deepEqual(started, [], `${search} started the PC`);
            }
        });
    });
});
