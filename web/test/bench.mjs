// The page's figures for docs/performance.md, each printed with what measured
// it: the bytes it transfers, its start-up, and the whole show on it beside
// the native window and native DOSBox, all three in one run side by side.
//   node web/test/bench.mjs [RUNS]            (scripts/bench-web.sh sets the paths)
// MERIDOVANTE_WEB: the built page; MERIDOVANTE_NATIVE: the native build;
// DOSBOX_CONF: a DOSBox configuration that plays the DOS build's whole show
// and exits (none: no DOSBox run). The native runs need DISPLAY and
// PULSE_SERVER (scripts/desktop.sh).
import { spawn } from "node:child_process";
import { once } from "node:events";
import { readdirSync, readFileSync } from "node:fs";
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

async function wholeShowSideBySide() {
    const run = await openPage(browser, server.origin, `?autostart&test=${encodeURIComponent("/T 12:00:00.00 /O")}`);
    await run.page.waitForFunction(() => window.meridovanteTest !== undefined);
    await run.page.evaluate(() => window.meridovanteTest.ready);
    const natives = [];
    if (process.env.DISPLAY) natives.push(timed("window", NATIVE, ["--window", "--time", "12:00:00.00"]));
    if (DOSBOX_CONF) natives.push(timed("dosbox", "dosbox", ["-conf", DOSBOX_CONF, "-exit"]));
    const started = Date.now();
    const cpuBefore = browserCpuSeconds();
    const status = await run.page.evaluate(() => window.meridovanteTest.ended);
    const wall = (Date.now() - started) / 1000;
    const cpu = (browserCpuSeconds() - cpuBefore) / wall;
    const log = Buffer.from(await run.page.evaluate(async () =>
        Array.from(await window.meridovanteTest.readFile("OPL.LOG")))).toString("latin1").trim().split("\n");
    const lastTick = Number(log.at(-1).split(" ")[0]);
    await run.context.close();
    return { page: { status, wall, cpu, emulated: lastTick / TICK_HZ, writes: log.length }, natives: await Promise.all(natives) };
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
        const opened = await openPage(browser, server.origin, `?autostart&backend=${backend}`);
        seconds.push(await firstLogo(opened));
        await opened.context.close();
    }
    console.log(`  ${backend}: ${range(seconds, 2)} s`);
}

console.log("the whole show side by side: the page (dosbox, VGA, test run with /T and /O), " +
    "the native window, native DOSBox:");
const show = await wholeShowSideBySide();
console.log(`  page: status ${show.page.status}, ready to back in DOS ${show.page.wall.toFixed(1)} s ` +
    `(the show: ${SHOW_SECONDS.toFixed(1)} s), emulated ${show.page.emulated.toFixed(1)} s ` +
    `(${show.page.writes} AdLib writes, the last at that tick), ` +
    `headless Chromium ${(show.page.cpu * 100).toFixed(1)} % of a core`);
for (const native of show.natives) {
    console.log(`  ${native.label}: status ${native.status}, ${native.wall.toFixed(1)} s, ` +
        `${(native.cpu * 100).toFixed(1)} % of a core${native.status ? ` (${native.errors})` : ""}`);
}

await browser.close();
await server.close();
