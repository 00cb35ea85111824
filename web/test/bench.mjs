// The web pages' figures for docs/performance.md, each printed with what
// measured it, in one run: the bytes each page transfers (plain, and as a
// gzipping server sends them), the time to the first picture, the CPU of
// all the browser's processes over 60 s with the player and the js-dos page
// side by side, the player's jumps, the player's whole show (dropped
// pictures, underruns, picture against sound), and the js-dos page's whole
// show beside the native window and native DOSBox.
//   node web/test/bench.mjs [RUNS]            (scripts/bench-web.sh sets the paths)
// MERIDOVANTE_WEB: the built site; MERIDOVANTE_NATIVE: the native build;
// DOSBOX_CONF: a DOSBox configuration that plays the DOS build's whole show
// and exits (none: no DOSBox run). The native runs need DISPLAY and
// PULSE_SERVER (scripts/desktop.sh). CYCLES_SWEEP: cycle counts (such as
// "30000 45000 60000") at which the js-dos page plays the whole show once
// more each, from a copy of the site with that count. CPU_SECONDS (60),
// JUMP_ROUNDS (5); PLAYER_SHOW and DOS_SHOW (0 leaves out that whole show).
import { spawn } from "node:child_process";
import { once } from "node:events";
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { gzipSync } from "node:zlib";
import { launchCountedBrowser, openPage, samplePicture, startServer, WEB } from "./harness.js";

const NATIVE = resolve(process.env.MERIDOVANTE_NATIVE ?? "build/release/meridovante");
const DOSBOX_CONF = process.env.DOSBOX_CONF;
const RUNS = Number(process.argv[2] ?? 5);
const CPU_SECONDS = Number(process.env.CPU_SECONDS ?? 60);
const JUMP_ROUNDS = Number(process.env.JUMP_ROUNDS ?? 5);
const SHOW_SECONDS = 5689 / 70.0866;  // the whole show's frames at VGA's refresh rate
const TICK_HZ = 50.0013;             // the program's timer rate
const TIME = "12:00:00.00";
// Sound plays without a gesture, so that the pages' CPU includes it.
const AUTOPLAY = "--autoplay-policy=no-user-gesture-required";

const server = await startServer(WEB);
const counted = await launchCountedBrowser([AUTOPLAY]);
const { browser } = counted;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const range = (values, digits) => `median ${median(values).toFixed(digits)} ` +
    `(${Math.min(...values).toFixed(digits)}-${Math.max(...values).toFixed(digits)})`;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Every response's body in the first 8 s, and what each would be gzipped
// (the file served, compressed at level 9; a .gz file is sent as it is).
async function bytesTransferred(path) {
    const opened = await openPage(browser, server.origin, path);
    await opened.page.waitForTimeout(8000);
    await opened.context.close();
    return opened.transfers.map(({ url, bytes }) => {
        const name = decodeURIComponent(new URL(url).pathname).replace(/^\//, "") || "index.html";
        let gzipped = bytes;
        if (!name.endsWith(".gz")) {
            try {
                gzipped = gzipSync(readFileSync(join(WEB, name)), { level: 9 }).length;
            } catch {
                // not a file of the site
            }
        }
        return { name, bytes, gzipped };
    });
}

function describeBytes(responses) {
    const total = responses.reduce((sum, response) => sum + response.bytes, 0);
    const gzipped = responses.reduce((sum, response) => sum + response.gzipped, 0);
    const largest = [...responses].sort((a, b) => b.bytes - a.bytes).slice(0, 3)
        .map((response) => `${response.name.split("/").pop()} ${(response.bytes / 1e6).toFixed(3)}`);
    return `${(total / 1e6).toFixed(2)} MB in ${responses.length} responses, ${(gzipped / 1e6).toFixed(2)} MB gzipped ` +
        `(largest: ${largest.join(", ")} MB)`;
}

// Seconds from navigation to the first picture of the demo on the js-dos
// page: the first sample (every 20 ms) of the canvas with the group logo in
// its middle third and nothing in its top eighth, where the DOS prompt and
// DOSBox-X's banner are.
async function firstLogo({ page, navigationStart }) {
    for (;;) {
        const sample = await samplePicture(page);
        if (sample && sample.top < 1 && sample.middle > 3) return (Date.now() - navigationStart) / 1000;
        if (Date.now() - navigationStart > 30_000) throw new Error("no logo within 30 s");
        await page.waitForTimeout(20);
    }
}

// The player: seconds from navigation to its first picture on the canvas
// (the page's own clock), and to the first lit one (the first as firstLogo
// sees it on the js-dos page).
async function playerFirstPictures({ page, navigationStart }) {
    await page.waitForFunction(() => window.meridovanteTest?.state().firstPicture, null, { timeout: 30_000 });
    const first = await page.evaluate(() => window.meridovanteTest.state().firstPicture / 1000);
    return { first, lit: await firstLogo({ page, navigationStart }) };
}

// CPU seconds (user + system) of process `root` and its descendants.
function cpuSecondsUnder(root) {
    const parents = new Map();
    const cpu = new Map();
    for (const name of readdirSync("/proc").filter((entry) => /^\d+$/.test(entry))) {
        try {
            const fields = readFileSync(`/proc/${name}/stat`, "utf8").replace(/^.*\) /, "").split(" ");
            parents.set(Number(name), Number(fields[1]));
            cpu.set(Number(name), (Number(fields[11]) + Number(fields[12])) / 100);
        } catch {
            // ended while being read
        }
    }
    const under = (pid) => {
        for (let p = pid; p; p = parents.get(p)) if (p === root) return true;
        return false;
    };
    let total = 0;
    for (const [pid, seconds] of cpu) if (under(pid)) total += seconds;
    return total;
}

// A browser of its own (so that its processes are counted apart) at `path`,
// `seconds` after the page's start: the CPU share of all its processes.
async function cpuOfPage(path, seconds, ready) {
    const own = await launchCountedBrowser([AUTOPLAY]);
    try {
        const opened = await openPage(own.browser, server.origin, path);
        await ready(opened.page);
        const before = cpuSecondsUnder(own.pid);
        const started = Date.now();
        await sleep(seconds * 1000);
        const wall = (Date.now() - started) / 1000;
        const share = (cpuSecondsUnder(own.pid) - before) / wall;
        const state = await opened.page.evaluate(() => window.meridovanteTest?.state());
        return { share, wall, state, problems: opened.problems };
    } finally {
        await own.close();
    }
}

// A native program under /usr/bin/time: wall and CPU seconds once it ends.
function timed(label, command, args) {
    const report = join(tmpdir(), `meridovante-bench-${label}-${process.pid}.time`);
    const child = spawn("/usr/bin/time", ["-o", report, "-f", "%e %U %S", command, ...args],
        { stdio: ["ignore", "ignore", "pipe"] });
    let errors = "";
    child.stderr.on("data", (chunk) => { errors += chunk; });
    return once(child, "exit").then(([status]) => {
        const [wall, user, system] = readFileSync(report, "utf8").trim().split("\n").pop().split(" ").map(Number);
        return { label, status, wall, cpu: (user + system) / wall, errors: errors.slice(-300) };
    });
}

// The whole show on the js-dos page (dosbox, VGA) as a test run with /O:
// seconds from the emulator's start to the program's return to DOS, the CPU
// share of every Chromium process meanwhile, and the program's own count of
// timer ticks (the last TICK of its AdLib log). whileRunning starts what
// runs beside it.
async function wholeShowOnDos(origin, whileRunning = () => []) {
    const run = await openPage(browser, origin, `dos.html?autostart&test=${encodeURIComponent(`/T ${TIME} /O`)}`);
    await run.page.waitForFunction(() => window.meridovanteTest !== undefined);
    await run.page.evaluate(() => window.meridovanteTest.ready);
    const beside = whileRunning();
    const started = Date.now();
    // The browser's processes only: the native runs beside it are children of this script too.
    const cpuBefore = cpuSecondsUnder(counted.pid);
    const status = await run.page.evaluate(() => window.meridovanteTest.ended);
    const wall = (Date.now() - started) / 1000;
    const cpu = (cpuSecondsUnder(counted.pid) - cpuBefore) / wall;
    const log = Buffer.from(await run.page.evaluate(async () =>
        Array.from(await window.meridovanteTest.readFile("OPL.LOG")))).toString("latin1").trim().split("\n");
    const ticks = Number(log.at(-1).split(" ")[0]);
    await run.context.close();
    return { page: { status, wall, cpu, ticks, emulated: ticks / TICK_HZ, writes: log.length },
        beside: await Promise.all(beside) };
}

const describeShow = ({ status, wall, cpu, ticks, emulated }) =>
    `status ${status}, ready to back in DOS ${wall.toFixed(1)} s (the show: ${SHOW_SECONDS.toFixed(1)} s), ` +
    `${ticks} timer ticks (${emulated.toFixed(1)} s), headless Chromium ${(cpu * 100).toFixed(1)} % of a core`;

// A copy of the site whose DOSBox configuration has another cycle count.
function siteWithCycles(cycles) {
    const copy = mkdtempSync(join(tmpdir(), `meridovante-web-${cycles}-`));
    cpSync(WEB, copy, { recursive: true });
    const conf = join(copy, "dosbox-conf.js");
    const text = readFileSync(conf, "utf8");
    const line = /^export const CYCLES = \d+;$/m;
    if (!line.test(text)) throw new Error("dosbox-conf.js has no CYCLES line");
    writeFileSync(conf, text.replace(line, `export const CYCLES = ${cycles};`));
    return copy;
}

// The player's state, polled until `predicate` holds (or 20 s pass).
async function until(page, predicate, what) {
    const end = Date.now() + 20_000;
    for (;;) {
        const state = await page.evaluate(() => window.meridovanteTest.state());
        if (predicate(state)) return state;
        if (Date.now() > end) throw new Error(`${what}: not within 20 s: ${JSON.stringify(state)}`);
        await page.waitForTimeout(10);
    }
}

// Page Down from the first effect to the last and Page Up back, playing,
// JUMP_ROUNDS times: ms from each key event to the new place's first
// picture on the canvas, by target.
async function jumpTimes() {
    const byTarget = new Map();
    for (let round = 0; round < JUMP_ROUNDS; round++) {
        const opened = await openPage(browser, server.origin, `?test&time=${TIME}`);
        const { page } = opened;
        await page.waitForFunction(() => window.meridovanteTest !== undefined);
        await page.evaluate(() => window.meridovanteTest.ready);
        await until(page, (s) => s.snapshots.length === 7 && s.shownFrame > 30, "the look-ahead");
        const walk = [...Array(6).fill("PageDown"), ...Array(6).fill("PageUp")];
        for (const key of walk) {
            const before = (await page.evaluate(() => window.meridovanteTest.state())).jumps.length;
            await page.keyboard.press(key);
            const state = await until(page, (s) => s.jumps.length > before, key);
            const { to, ms } = state.jumps.at(-1);
            byTarget.set(to, [...(byTarget.get(to) ?? []), ms]);
            await page.waitForTimeout(300);  // playing on there a moment, as a viewer would
        }
        if (opened.problems.length) console.log(`  problems: ${opened.problems.join("; ")}`);
        await opened.context.close();
    }
    return byTarget;
}

// The player's whole show, paced, with sound: what the page dropped, the
// sound's underruns, and how far each picture was from the sound heard
// when it reached the display.
async function playerWholeShow() {
    const opened = await openPage(browser, server.origin, `?test&time=${TIME}`);
    const { page } = opened;
    await page.waitForFunction(() => window.meridovanteTest !== undefined);
    await page.evaluate(() => window.meridovanteTest.ready);
    const started = Date.now();
    const ended = await page.evaluate(() => window.meridovanteTest.ended);
    const state = await page.evaluate(() => window.meridovanteTest.state());
    await opened.context.close();
    return { state, wall: (Date.now() - started) / 1000, status: ended.status, problems: opened.problems };
}

console.log("bytes each page transfers (response bodies of the first 8 s; gzipped: the same files at level 9):");
for (const path of ["?autostart", "dos.html?autostart", "dos.html?autostart&adapter=ega", "dos.html?autostart&backend=dosboxX"]) {
    console.log(`  ${path}: ${describeBytes(await bytesTransferred(path))}`);
}

console.log(`navigation to the first picture (${RUNS} runs each):`);
const firsts = [], lits = [];
for (let i = 0; i < RUNS; i++) {
    const opened = await openPage(browser, server.origin, `?autostart&test&time=${TIME}`);
    const { first, lit } = await playerFirstPictures(opened);
    firsts.push(first);
    lits.push(lit);
    await opened.context.close();
}
console.log(`  the player: its first picture ${range(firsts, 3)} s; the first lit one (the group logo) ${range(lits, 2)} s`);
for (const backend of ["dosbox", "dosboxX"]) {
    const seconds = [];
    for (let i = 0; i < RUNS; i++) {
        const opened = await openPage(browser, server.origin, `dos.html?autostart&backend=${backend}`);
        seconds.push(await firstLogo(opened));
        await opened.context.close();
    }
    console.log(`  dos.html, ${backend}: the group logo ${range(seconds, 2)} s`);
}

console.log(`CPU of all of a browser's processes over ${CPU_SECONDS} s, each page in a browser of its own, at the same time, ` +
    "sound playing (autoplay allowed), VGA:");
const [player, dos] = await Promise.all([
    cpuOfPage(`?autostart&test&time=${TIME}`, CPU_SECONDS, async (page) => {
        await page.waitForFunction(() => window.meridovanteTest !== undefined);
        await page.evaluate(() => window.meridovanteTest.ready);
    }),
    cpuOfPage("dos.html?autostart", CPU_SECONDS, async (page) => {
        await page.waitForFunction(() => document.querySelector("#screen canvas") !== null, null, { timeout: 30_000 });
    }),
]);
console.log(`  the player: ${(player.share * 100).toFixed(1)} % of a core over ${player.wall.toFixed(1)} s ` +
    `(${player.state.presented} pictures presented, ${player.state.dropped} dropped, ${player.state.underruns} underruns, ` +
    `sound ${player.state.audio})${player.problems.length ? ` problems: ${player.problems.join("; ")}` : ""}`);
console.log(`  dos.html (dosbox): ${(dos.share * 100).toFixed(1)} % of a core over ${dos.wall.toFixed(1)} s`);
console.log(`  the player takes ${((player.share / dos.share) * 100).toFixed(1)} % of the js-dos page's CPU`);

console.log(`the player's jumps, playing, ${JUMP_ROUNDS} rounds of Page Down to the last effect and Page Up back ` +
    "(ms from the key event to the new place's first picture on the canvas):");
const jumps = await jumpTimes();
const all = [];
for (const [to, times] of [...jumps].sort((a, b) => a[0] - b[0])) {
    all.push(...times);
    console.log(`  to frame ${to}: worst ${Math.max(...times).toFixed(1)}, median ${median(times).toFixed(1)} (${times.length} jumps)`);
}
console.log(`  all: worst ${Math.max(...all).toFixed(1)}, median ${median(all).toFixed(1)} (${all.length} jumps)`);

if (process.env.PLAYER_SHOW !== "0") {
    console.log("the player's whole show, paced, with sound (autoplay allowed):");
    const show = await playerWholeShow();
    const { state } = show;
    const o = state.offsets;
    console.log(`  status ${show.status}, ${show.wall.toFixed(1)} s; ${state.presented} pictures presented, ` +
        `${state.dropped} retraces dropped by the display's pace, ${state.underruns} underruns ` +
        `(at frames ${state.underrunFrames.join(", ") || "none"}); the picture ahead of ` +
        `the sound heard as it is seen: median ${o.median.toFixed(1)} ms, 98 % from ${o.p1.toFixed(1)} to ${o.p99.toFixed(1)}, ` +
        `all from ${o.min.toFixed(1)} to ${o.max.toFixed(1)} ` +
        `over ${o.count} pictures (the farthest at frame ${o.worst.frame}), a frame is ${(1000 / 70.0866).toFixed(1)} ms` +
        `${show.problems.length ? `; problems: ${show.problems.join("; ")}` : ""}`);
}

if (process.env.DOS_SHOW !== "0") {
    console.log("the js-dos page's whole show side by side: the page (dosbox, VGA, test run with /T and /O), " +
        "the native window, native DOSBox:");
    const show = await wholeShowOnDos(server.origin, () => [
        ...(process.env.DISPLAY ? [timed("window", NATIVE, ["--window", "--time", TIME])] : []),
        ...(DOSBOX_CONF ? [timed("dosbox", "dosbox", ["-conf", DOSBOX_CONF, "-exit"])] : []),
    ]);
    console.log(`  dos.html: ${describeShow(show.page)}`);
    for (const native of show.beside) {
        console.log(`  ${native.label}: status ${native.status}, ${native.wall.toFixed(1)} s, ` +
            `${(native.cpu * 100).toFixed(1)} % of a core${native.status ? ` (${native.errors})` : ""}`);
    }

    for (const cycles of (process.env.CYCLES_SWEEP ?? "").split(/\s+/).filter(Boolean)) {
        const copy = siteWithCycles(cycles);
        const copyServer = await startServer(copy);  // the same browser, another origin
        console.log(`  dos.html at cycles=fixed ${cycles}: ${describeShow((await wholeShowOnDos(copyServer.origin)).page)}`);
        await copyServer.close();
        rmSync(copy, { recursive: true });
    }

}

await counted.close();
await server.close();
