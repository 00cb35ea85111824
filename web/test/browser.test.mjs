// The DOS program's page (dos.html) in Debian's Chromium: it starts the demo
// and shows its picture, keeps every request on its own origin, refuses bad
// parameters, and two more emulators (js-dos's DOSBox and DOSBox-X) present
// the frames our PC does.
//   node --test web/test/browser.test.mjs     (scripts/test-web.sh sets the paths)
// MERIDOVANTE_WEB: the built page (build/web); MERIDOVANTE_NATIVE: the native
// build (build/release/meridovante); MERIDOVANTE_ARTEFACTS: where screenshots
// and differing frames go (build/web-test).
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { describe, test } from "node:test";
import { ARTEFACTS, samplePicture, siteInChromium, soundCheck, storageKept, withPage } from "./harness.js";
import { hostileQueries } from "./hostile.js";

const NATIVE = resolve(process.env.MERIDOVANTE_NATIVE ?? "build/release/meridovante");
const TIME = "12:00:00.00";
const FRAME_BYTES = 16000;

const site = siteInChromium();

const query = (parameters) => "?" + Object.entries(parameters)
    .map(([name, value]) => (value === true ? name : `${name}=${encodeURIComponent(value)}`)).join("&");

// Polls once a second until two pictures in a row are lit and differ: the
// group logo fading in. Returns the second one and when it was taken.
async function waitForMovingPicture(page, seconds) {
    let previous = null;
    for (let second = 0; second < seconds; second++) {
        await page.waitForTimeout(1000);
        const sample = await samplePicture(page);
        if (sample && previous && sample.brightness > 2 && previous.brightness > 2 && sample.hash !== previous.hash) {
            return { sample, at: Date.now() };
        }
        previous = sample;
    }
    return { sample: previous, at: null };
}

function assertFillsTheStageAt4to3({ box, stage }) {
    assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `picture ${box.width}x${box.height} is not 4:3`);
    const touches = Math.abs(box.width - stage.width) < 2 || Math.abs(box.height - stage.height) < 2;
    assert.ok(touches, `picture ${box.width}x${box.height} does not fill the stage ${stage.width}x${stage.height}`);
}

// What the origin keeps in the browser beyond js-dos's own: js-dos remembers
// the settings the page gives it in localStorage under "jsdos.", and makes a
// "jsdos" folder in the origin's private file system.
async function storageKeptBeyondJsDos(page) {
    const { local, folders, ...kept } = await storageKept(page);
    return {
        ...kept,
        ours: [...local.filter((key) => !key.startsWith("jsdos.")), ...folders.filter((name) => name !== "jsdos")],
    };
}

describe("the page", () => {
    for (const adapter of ["vga", "ega", "cga"]) {
        test(`starts by itself with ?autostart&adapter=${adapter} and shows the group logo within 30 s`,
            { timeout: 60_000 }, async () => {
                await withPage(site.open("dos.html" + query({ autostart: true, adapter })), async (opened) => {
                    const { sample, at } = await waitForMovingPicture(opened.page, 30);
                    await opened.page.screenshot({ path: join(ARTEFACTS, `page-${adapter}.png`) });
                    assert.ok(at !== null, `no lit, changing picture within 30 s (last: ${JSON.stringify(sample)})`);
                    console.log(`${adapter}: a moving picture ${((at - opened.navigationStart) / 1000).toFixed(1)} s ` +
                        `after navigation, brightness ${sample.brightness.toFixed(1)}`);
                    assert.ok(sample.top < 1, `the top of the screen is lit: ${JSON.stringify(sample)}`);
                    assertFillsTheStageAt4to3(sample);
                    // Without a gesture the browser holds the sound; a click
                    // on the picture releases it.
                    await opened.page.click("#screen");
                    await opened.page.waitForTimeout(1000);
                    const sound = await soundCheck(opened.page);
                    assert.ok(sound.states.includes("running"), `no running AudioContext after a click: ${sound.states}`);
                });
            });
    }

    test("waits for the start button, with the adapter of ?adapter chosen, then starts once with sound", { timeout: 60_000 }, async () => {
        await withPage(site.open("dos.html" + query({ adapter: "ega" })), async (opened) => {
            const { page } = opened;
            await page.waitForSelector("#start:not([hidden])");
            assert.equal(await page.locator("input[name=adapter]:checked").getAttribute("value"), "ega");
            await page.waitForTimeout(2000);
            assert.equal(await samplePicture(page), null, "the emulator started before the click");
            // Two presses at once start it once, and never submit the form to the browser.
            const url = page.url();
            await page.focus("#play");
            await Promise.all([page.keyboard.press("Space"), page.keyboard.press("Space")]);
            const { at } = await waitForMovingPicture(page, 30);
            assert.equal(page.url(), url);
            assert.equal(await page.locator("#screen canvas").count(), 1, "js-dos started more than once");
            assert.ok(at !== null, "no moving picture within 30 s of the click");
            const sound = await soundCheck(page);
            assert.ok(sound.states.includes("running"), `no running AudioContext: ${sound.states}`);
            assert.ok(sound.peak > 0.01, `silence: the loudest recent sample is ${sound.peak}`);
            await page.click("#fullscreen");
            await page.waitForFunction(() => document.fullscreenElement?.id === "stage");
            await page.waitForTimeout(500);
            assertFillsTheStageAt4to3(await samplePicture(page));
            assert.equal(await page.textContent("#fullscreen"), "Leave full screen");
            assert.deepEqual(await storageKeptBeyondJsDos(page), { cookies: "", session: [], databases: [], ours: [] });
        });
    });

    test("Escape pressed on the page ends the demo the normal way", { timeout: 90_000 }, async () => {
        await withPage(startTestRun({}, `/T ${TIME}`), async (run) => {
            assert.ok((await waitForMovingPicture(run.page, 30)).at !== null, "the demo did not start");
            await run.page.keyboard.press("Escape", { delay: 150 });  // held as a person would
            assert.equal(await run.waitForEnd(20), 0);
            assert.match((await run.readFile("OUT.TXT")).toString("latin1"), /^A COVID-inspired demo by:\r\n/);
        });
    });

    test("refuses bad parameters with a message, before starting anything", { timeout: 60_000 }, async () => {
        const cases = [
            [{ adapter: "hercules" }, /Unknown adapter "hercules"/],
            [{ backend: "qemu" }, /Unknown backend "qemu"/],
            [{ cputype: "286" }, /dosbox backend cannot run cputype=286/],
            [{ backend: "dosboxX", cputype: "486" }, /dosboxX backend cannot run cputype=486: it offers 286 and 8086/],
            [{ speed: "max" }, /Unknown parameter "speed"/],
            [{ test: "/X 1" }, /not a test switch: "\/X 1"/],
            // The switches become a line of the autoexec: nothing else may.
            [{ test: "/F 10\r\nDEL *.*" }, /not a test switch/],
            [{ test: "/F 10 & DEL *.*" }, /not a test switch/],
            [{ test: "/T 12:00" }, /not a test switch: "\/T 12:00"/],
            [{ test: "/D 10000 ".repeat(15) }, /the test switches are 134 characters; DOS passes at most 125/],
        ];
        const queries = [
            ...cases.map(([parameters, message]) => [query({ autostart: true, ...parameters }), message]),
            ...hostileQueries("adapter"),
            ...hostileQueries("backend"),
            ["?autostart&backend=toString&cputype=286", /Unknown backend "toString"/],
            ["?autostart&test=/O&test=/D 1", /"test" is given more than once/],
            ["?autostart=no", /"autostart" takes no value/],
        ];
        await withPage(site.open("dos.html"), async (opened) => {
            for (const [search, message] of queries) {
                const before = opened.requests.length;
                await opened.page.goto(`${site.origin}/dos.html${search}`);
                const error = opened.page.locator("#error");
                await error.waitFor();
                assert.match(await error.textContent(), message, search);
                assert.equal(await opened.page.evaluate(() => window.meridovanteTest), undefined);
                const started = opened.requests.slice(before).filter((url) => /\.jsdos|wdosbox/.test(url));
                assert.deepEqual(started, [], `${search} started the emulator`);
            }
        });
    });
});

// js-dos's DOSBox-X now and then traps in its WebAssembly ("null function")
// while a program starts, on any processor type (about one run in five in a
// loop of short runs); the program under test never got to run, so the run
// is made again.
const EMULATOR_CRASHED = "the emulator crashed";
const RUNS_BEFORE_GIVING_UP = 3;

// A test run of the page: the DOS build with SWITCHES, running. Offers
// waitForEnd (its exit status once it is back in DOS, EMULATOR_CRASHED, or
// "still running" after SECONDS) and readFile (the bytes of a file it wrote).
async function startTestRun(parameters, switches) {
    const opened = await site.open("dos.html" + query({ autostart: true, ...parameters, test: switches }));
    const { page } = opened;
    const crashed = new Promise((resolve) => {
        page.on("pageerror", (error) => { if (error.message === "null function") resolve(EMULATOR_CRASHED); });
    });
    await page.waitForFunction(() => window.meridovanteTest !== undefined, null, { timeout: 10_000 });
    await page.evaluate(() => window.meridovanteTest.ready);
    const waitForEnd = (seconds) => Promise.race([crashed, page.evaluate((ms) => Promise.race([
        window.meridovanteTest.ended,
        new Promise((resolve) => setTimeout(() => resolve("still running"), ms)),
    ]), seconds * 1000).catch((error) => `no answer from the page: ${error.message}`)]);
    const readFile = async (name) => Buffer.from(await page.evaluate(async (file) => {
        const bytes = await window.meridovanteTest.readFile(file);
        let text = "";
        for (const byte of bytes) text += String.fromCharCode(byte);
        return btoa(text);
    }, name), "base64");
    return { ...opened, waitForEnd, readFile };
}

// A test run waited for until it ends or SECONDS pass, made again when the
// emulator crashed under it; with its `status`, waitForEnd's answer. The
// caller closes its context.
async function runToEnd(parameters, switches, seconds) {
    for (let attempt = 1; ; attempt++) {
        const run = await startTestRun(parameters, switches);
        const status = await run.waitForEnd(seconds);
        if (status !== EMULATOR_CRASHED || attempt === RUNS_BEFORE_GIVING_UP) return { ...run, status };
        console.log(`${parameters.backend}: ${EMULATOR_CRASHED} (${run.problems.join("; ")}); running again`);
        await run.context.close();
    }
}

// Our PC's frames and closing text for the same run.
function nativeRun(adapter, frames, lastFrame) {
    const folder = mkdtempSync(join(tmpdir(), `meridovante-${adapter}-`));
    const dumps = frames.flatMap((frame) => ["--dump-vram", `${frame}:${join(folder, `${frame}.bin`)}`]);
    const run = spawnSync(NATIVE, ["--headless", "--adapter", adapter, "--time", TIME,
        "--frames", String(lastFrame), ...dumps], { encoding: "latin1" });
    assert.equal(run.status, 0, `${NATIVE} failed: ${run.stderr}`);
    return {
        output: run.stdout,
        frame: (n) => readFileSync(join(folder, `${n}.bin`)).subarray(0, FRAME_BYTES),
    };
}

function describeDifference(expected, actual) {
    let count = 0;
    let first = -1;
    for (let i = 0; i < Math.max(expected.length, actual.length); i++) {
        if (expected[i] !== actual[i]) {
            count++;
            if (first < 0) first = i;
        }
    }
    return `${count} bytes differ, the first at ${first} (row ${Math.floor(first / 160)}, ` +
        `column ${(first % 160) >> 1}): ours ${expected[first]}, the emulator's ${actual[first]}`;
}

// Frames spread over the group-logo fade (the overlay logo's reveal at 463 to
// 473), the dots, the plasma and the picture scroller; the run ends after the
// last one.
const FRAMES = [60, 350, 470, 700, 800, 1300, 1990, 2050, 2190, 2300, 2540];
const LAST_FRAME = 2545;
const fiveDigits = (n) => String(n).padStart(5, "0");

describe("two more emulators present our PC's frames", () => {
    const judges = [
        { backend: "dosbox", adapter: "vga" },
        { backend: "dosbox", adapter: "ega" },
        { backend: "dosbox", adapter: "cga" },
        { backend: "dosboxX", adapter: "vga" },
    ];
    for (const { backend, adapter } of judges) {
        test(`${backend} with ${adapter.toUpperCase()}: ${FRAMES.length} frames and the closing text`,
            { timeout: 300_000 }, async () => {
                const switches = [`/T ${TIME}`, ...FRAMES.map((n) => `/D ${n}`), `/F ${LAST_FRAME}`].join(" ");
                const started = Date.now();
                await withPage(runToEnd({ backend, adapter }, switches, 240), async (run) => {
                    const seconds = ((Date.now() - started) / 1000).toFixed(1);
                    assert.equal(run.status, 0, `exit status after ${seconds} s`);
                    console.log(`${backend} ${adapter}: ${LAST_FRAME} frames in ${seconds} s`);
                    const native = nativeRun(adapter, FRAMES, LAST_FRAME);
                    const output = (await run.readFile("OUT.TXT")).toString("latin1").replace(/\r\n/g, "\n");
                    assert.equal(output, native.output, "the closing text");
                    const differing = [];
                    for (const frame of FRAMES) {
                        const theirs = await run.readFile(`V${fiveDigits(frame)}.BIN`);
                        const ours = native.frame(frame);
                        if (!theirs.equals(ours)) {
                            writeFileSync(join(ARTEFACTS, `${backend}-${adapter}-${fiveDigits(frame)}.bin`), theirs);
                            differing.push(`frame ${frame}: ${describeDifference(ours, theirs)}`);
                        }
                    }
                    assert.deepEqual(differing, []);
                });
            });
    }

    for (const cputype of ["286", "8086"]) {
        test(`dosboxX with cputype=${cputype}: the DOS build refuses, status 1 and one line`,
            { timeout: 120_000 }, async () => {
                await withPage(runToEnd({ backend: "dosboxX", cputype }, `/T ${TIME} /D 0`, 30), async (run) => {
                    assert.equal(run.status, 1);
                    assert.equal((await run.readFile("OUT.TXT")).toString("latin1"), "MERIDOV needs a 386 or later\r\n");
                    // It refused before its first frame; the page says so of a missing file.
                    await assert.rejects(run.readFile("V00000.BIN"), /no file V00000\.BIN on C:/);
                });
            });
    }
});
