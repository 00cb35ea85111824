// The player page in Debian's Firefox ESR, headless, driven through WebDriver
// BiDi (puppeteer-core): the whole show's frames and samples, the pause,
// frame steps and a jump, against the native program; no error and no
// request to another origin.
//   node --test web/test/firefox.test.mjs    (scripts/test-web.sh sets the paths)
// FIREFOX: the browser (default /usr/bin/firefox-esr).
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { after, before, describe, test } from "node:test";
import puppeteer from "puppeteer-core";
import { startServer, WEB } from "./harness.js";
import { EFFECTS, framesRightAfterTheLast, nativePictures, nativeShow, TIME } from "./native.mjs";
import { rgbHash } from "./png.mjs";

let server;
let browser;

before(async () => {
    server = await startServer(WEB);
    browser = await puppeteer.launch({
        browser: "firefox",
        executablePath: process.env.FIREFOX ?? "/usr/bin/firefox-esr",
        headless: true,
        // Nothing of Firefox's own reaches out: no updates, telemetry, safe browsing or portal checks.
        extraPrefsFirefox: {
            "app.update.disabledForTesting": true,
            "browser.safebrowsing.malware.enabled": false,
            "browser.safebrowsing.phishing.enabled": false,
            "network.captive-portal-service.enabled": false,
            "network.connectivity-service.enabled": false,
            "toolkit.telemetry.enabled": false,
        },
    });
});

after(async () => {
    await browser?.close();
    await server?.close();
});

// A page of the player recording what goes wrong: page errors, console
// errors, requests to another origin.
async function openPlayer(search) {
    const page = await browser.newPage();
    const problems = [];
    page.on("pageerror", (error) => problems.push(`uncaught: ${error.message}`));
    page.on("console", (message) => {
        if (message.type() === "error") problems.push(`console error: ${message.text()}`);
    });
    page.on("request", (request) => {
        const url = new URL(request.url());
        if (url.origin !== server.origin && url.protocol !== "data:" && url.protocol !== "blob:") problems.push(`request to another origin: ${request.url()}`);
    });
    await page.goto(`${server.origin}/${search}`);
    await page.waitForFunction(() => window.meridovanteTest !== undefined);
    await page.evaluate(() => window.meridovanteTest.ready);
    const state = () => page.evaluate(() => window.meridovanteTest.state());
    const until = async (predicate, seconds, what) => {
        const end = Date.now() + seconds * 1000;
        for (;;) {
            const now = await state();
            if (predicate(now)) return now;
            if (Date.now() > end) throw new Error(`${what}: not within ${seconds} s: ${JSON.stringify(now)}`);
            await new Promise((done) => setTimeout(done, 20));
        }
    };
    return { page, problems, state, until, picture: () => page.evaluate(() => window.meridovanteTest.picture()) };
}

describe("the player page in Firefox", () => {
    test("the whole show's frames and samples are the native run's", { timeout: 120_000 }, async () => {
        const { page, problems } = await openPlayer(`?test=captures&time=${TIME}`);
        try {
            const ended = await page.evaluate(() => window.meridovanteTest.ended);
            const read = async (name) => Buffer.from(await page.evaluate((file) => window.meridovanteTest.readFile(file), name), "base64");
            const expected = nativeShow("vga");
            assert.equal((await read("summary.txt")).toString("latin1"), expected.summary);
            const hash = (bytes) => createHash("sha256").update(bytes).digest("hex");
            assert.equal(hash(await read("show.wav")), hash(expected.wav));
            assert.deepEqual(ended, { status: 0, text: expected.text });
            assert.deepEqual(problems, []);
        } finally {
            await page.close();
        }
    });

    test("Space holds the PC, . steps one frame, Page Down reaches the next effect's first frame", { timeout: 60_000 },
        async () => {
            const player = await openPlayer(`?test&time=${TIME}`);
            const { page } = player;
            try {
                await player.until((s) => s.shownFrame > 100 && s.snapshots.length === EFFECTS.length, 20, "the show");
                await page.keyboard.press(" ");
                const paused = await player.until((s) => s.paused, 5, "Space");
                await new Promise((done) => setTimeout(done, 1000));
                const later = await player.state();
                assert.equal(later.emulatedTicks, paused.emulatedTicks);
                assert.equal(later.shownFrame, paused.shownFrame);
                const right = framesRightAfterTheLast();
                let now = later;
                for (let i = 0; i < 10 && !(i > 0 && right.has(now.shownFrame)); i++) {
                    await page.keyboard.press(".");
                    const before = now;
                    now = await player.until((s) => s.presented > before.presented, 5, "a step");
                    assert.equal(now.presented, before.presented + 1);
                }
                assert.equal((await player.picture()).hash, rgbHash(nativePictures([now.shownFrame])[now.shownFrame].rgb));
                await page.keyboard.press("PageDown");
                const jumped = await player.until((s) => s.jumps.length === 1, 10, "Page Down");
                assert.equal(jumped.jumps[0].frame, EFFECTS[1].first);
                assert.equal((await player.picture()).hash,
                    rgbHash(nativePictures([EFFECTS[1].first])[EFFECTS[1].first].rgb));
                console.log(`firefox: Page Down to ${EFFECTS[1].name} in ${jumped.jumps[0].ms.toFixed(1)} ms (paused)`);
                assert.deepEqual(player.problems, []);
            } finally {
                await page.close();
            }
        });
});
