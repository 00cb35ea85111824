// The page's figures for docs/performance.md, each printed with what measured
// it: the bytes it transfers, its start-up, and the whole show on it beside
// the native window and native DOSBox, all three in one run side by side.
//   node web/test/bench.mjs [RUNS]            (scripts/bench-web.sh sets the paths)
// MERIDOVANTE_WEB: the built page; MERIDOVANTE_NATIVE: the native build;
// DOSBOX_CONF: a DOSBox configuration that plays the DOS build's whole show
// and exits (none: no DOSBox run). The native runs need DISPLAY and
// PULSE_SERVER (scripts/desktop.sh). CYCLES_SWEEP: cycle counts (such as
// "30000 45000 60000") at which the page plays the whole show once more
// each, from a copy of the page with that count.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { launchBrowser, openPage, samplePicture, startServer } from "./harness.js";

const WEB = resolve(process.env.MERIDOVANTE_WEB ?? "build/web");
const NATIVE = resolve(process.env.MERIDOVANTE_NATIVE ?? "build/release/meridovante");
const DOSBOX_CONF = process.env.DOSBOX_CONF;
const RUNS = Number(process.argv[2] ?? 5);
const SHOW_SECONDS = 5689 / 70.0866;  // the whole show's frames at VGA's refresh rate
const TICK_HZ = 50.0013;             // the program's timer rate

const server = await startServer(WEB);
const browser = await launchBrowser();

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const range = (values, digits) => `median ${median(values).toFixed(digits)} ` +
    `(${Math.min(...values).toFixed(digits)}-${Math.max(...values).toFixed(digits)})`;

// The page as a visitor loads it: every response's body in the first 8 s
// (the demo's picture moves after 2 s).
async function bytesTransferred(parameters) {
    const opened = await openPage(browser, server.origin, parameters);
    await opened.page.waitForTimeout(8000);
    await opened.context.close();
    return opened.transfers.map(({ url, bytes }) => ({ url: url.replace(server.origin, ""), bytes }));
}

// Seconds from navigation to the first picture of the demo: the first sample
// (every 20 ms) of the canvas with the group logo in its middle third and
// nothing in its top eighth, where the DOS prompt and DOSBox-X's banner are.
async function firstLogo({ page, navigationStart }) {
    for (;;) {
        const sample = await samplePicture(page);
        if (sample && sample.top < 1 && sample.middle > 3) return (Date.now() - navigationStart) / 1000;
        if (Date.now() - navigationStart > 30_000) throw new Error("no logo within 30 s");
        await page.waitForTimeout(20);
    }
}

// CPU seconds (user + system) of every process under this one: the browser
// and its renderer, GPU and audio processes.
function browserCpuSeconds() {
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
        for (let p = parents.get(pid); p; p = parents.get(p)) if (p === process.pid) return true;
        return false;
    };
    let total = 0;
    for (const [pid, seconds] of cpu) if (under(pid)) total += seconds;
    return total;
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

// The whole show on the page (dosbox, VGA) as a test run with /O: seconds from
// the emulator's start to the program's return to DOS, the CPU share of every
// Chromium process meanwhile, and the program's own count of timer ticks
// (the last TICK of its AdLib log). whileRunning starts what runs beside it.
async function wholeShow(origin, whileRunning = () => []) {
    const run = await openPage(browser, origin, `?autostart&test=${encodeURIComponent("/T 12:00:00.00 /O")}`);
    await run.page.waitForFunction(() => window.meridovanteTest !== undefined);
    await run.page.evaluate(() => window.meridovanteTest.ready);
    const beside = whileRunning();
    const started = Date.now();
    const cpuBefore = browserCpuSeconds();
    const status = await run.page.evaluate(() => window.meridovanteTest.ended);
    const wall = (Date.now() - started) / 1000;
    const cpu = (browserCpuSeconds() - cpuBefore) / wall;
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

// A copy of the page whose DOSBox configuration has another cycle count.
function pageWithCycles(cycles) {
    const copy = mkdtempSync(join(tmpdir(), `meridovante-web-${cycles}-`));
    cpSync(WEB, copy, { recursive: true });
    const conf = join(copy, "dosbox-conf.js");
    const text = readFileSync(conf, "utf8");
    const line = /^export const CYCLES = \d+;$/m;
    if (!line.test(text)) throw new Error("dosbox-conf.js has no CYCLES line");
    writeFileSync(conf, text.replace(line, `export const CYCLES = ${cycles};`));
    return copy;
}

console.log("bytes the page transfers (response bodies of the first 8 s):");
for (const parameters of ["?autostart", "?autostart&adapter=ega", "?autostart&backend=dosboxX"]) {
    const responses = await bytesTransferred(parameters);
    const total = responses.reduce((sum, response) => sum + response.bytes, 0);
    const largest = [...responses].sort((a, b) => b.bytes - a.bytes).slice(0, 3)
        .map((response) => `${response.url.split("?")[0].split("/").pop()} ${(response.bytes / 1e6).toFixed(2)}`);
    console.log(`  ${parameters}: ${(total / 1e6).toFixed(2)} MB in ${responses.length} responses (largest: ${largest.join(", ")} MB)`);
}

console.log(`start-up, navigation to the first picture of the demo (${RUNS} runs each):`);
for (const backend of ["dosbox", "dosboxX"]) {
    const seconds = [];
    for (let i = 0; i < RUNS; i++) {
        const opened = await openPage(browser, server.origin, `dos.html?autostart&backend=${backend}`);
        seconds.push(await firstLogo(opened));
        await opened.context.close();
    }
    console.log(`  ${backend}: ${range(seconds, 2)} s`);
}

console.log("the whole show side by side: the page (dosbox, VGA, test run with /T and /O), " +
    "the native window, native DOSBox:");
const show = await wholeShow(server.origin, () => [
    ...(process.env.DISPLAY ? [timed("window", NATIVE, ["--window", "--time", "12:00:00.00"])] : []),
    ...(DOSBOX_CONF ? [timed("dosbox", "dosbox", ["-conf", DOSBOX_CONF, "-exit"])] : []),
]);
console.log(`  page: ${describeShow(show.page)}`);
for (const native of show.beside) {
    console.log(`  ${native.label}: status ${native.status}, ${native.wall.toFixed(1)} s, ` +
        `${(native.cpu * 100).toFixed(1)} % of a core${native.status ? ` (${native.errors})` : ""}`);
}

for (const cycles of (process.env.CYCLES_SWEEP ?? "").split(/\s+/).filter(Boolean)) {
    const copy = pageWithCycles(cycles);
    const copyServer = await startServer(copy);
    console.log(`  page at cycles=fixed ${cycles}: ${describeShow((await wholeShow(copyServer.origin)).page)}`);
    await copyServer.close();
    rmSync(copy, { recursive: true });
}

await browser.close();
await server.close();
