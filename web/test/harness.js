// What the browser tests share: the page's server, Debian's Chromium driven
// through the DevTools protocol, and a record of what a page did wrong.
// MERIDOVANTE_WEB: the built site (build/web); MERIDOVANTE_ARTEFACTS: where
// screenshots go (build/web-test).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdirSync } from "node:fs";
import { resolve } from "node:path";
import { createInterface } from "node:readline";
import { after, before } from "node:test";
import { chromium } from "playwright-core";

export const WEB = resolve(process.env.MERIDOVANTE_WEB ?? "build/web");
export const ARTEFACTS = resolve(process.env.MERIDOVANTE_ARTEFACTS ?? "build/web-test");

// The same static server as scripts/run-web.sh, on a free port of 127.0.0.1.
export async function startServer(directory) {
    const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", directory],
        { stdio: ["ignore", "pipe", "pipe"] });
    const served = { requests: [] };
    const lines = createInterface({ input: server.stderr });
    lines.on("line", (line) => {
        const request = /"(GET|HEAD|POST) (\S+) HTTP\/[\d.]+" (\d+)/.exec(line);
        if (request) served.requests.push({ method: request[1], path: request[2], status: Number(request[3]) });
    });
    const [banner] = await Promise.race([
        once(createInterface({ input: server.stdout }), "line"),
        once(server, "exit").then(([code]) => { throw new Error(`the server ended at once (status ${code})`); }),
    ]);
    const port = /port (\d+)/.exec(banner)?.[1];
    if (!port) throw new Error(`the server said "${banner}"`);
    served.origin = `http://127.0.0.1:${port}`;
    served.close = async () => {
        server.kill();
        await once(server, "exit");
    };
    return served;
}

// Chromium's own sandbox refuses to run as root; users are not root.
const runningAsRoot = process.getuid?.() === 0;

export const BROWSER_ARGUMENTS = [
    "--disable-gpu",
    // Every host name but 127.0.0.1 fails to resolve: a request that
    // tries to leave this machine shows up as a failed one.
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--no-first-run",
    "--disable-quic",
];

const launchOptions = (extra) => ({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    chromiumSandbox: !runningAsRoot,
    args: [...BROWSER_ARGUMENTS, ...extra],
});

export async function launchBrowser(extraArguments = []) {
    return chromium.launch(launchOptions(extraArguments));
}

// A browser whose processes can be counted: the browser connected to, its
// first process's id, and close().
export async function launchCountedBrowser(extraArguments = []) {
    const server = await chromium.launchServer(launchOptions(extraArguments));
    const browser = await chromium.connect(server.wsEndpoint());
    return {
        browser,
        pid: server.process().pid,
        close: async () => {
            await browser.close();
            await server.close();
        },
    };
}

// Installed in every page before its own scripts: each AudioContext and a tap
// (an AnalyserNode) on everything connected to a loudspeaker, so that a test
// can tell whether sound is playing.
function tapTheSound() {
    const contexts = [];
    const taps = [];
    const Original = window.AudioContext;
    window.AudioContext = class extends Original {
        constructor(...args) {
            super(...args);
            contexts.push(this);
        }
    };
    const connect = AudioNode.prototype.connect;
    AudioNode.prototype.connect = function (destination, ...rest) {
        const result = connect.call(this, destination, ...rest);
        if (destination instanceof AudioDestinationNode) {
            const analyser = this.context.createAnalyser();
            connect.call(this, analyser);
            taps.push(analyser);
        }
        return result;
    };
    window.__soundCheck = () => {
        let peak = 0;
        for (const analyser of taps) {
            const samples = new Float32Array(analyser.fftSize);
            analyser.getFloatTimeDomainData(samples);
            for (const sample of samples) peak = Math.max(peak, Math.abs(sample));
        }
        return { states: contexts.map((context) => context.state), peak };
    };
}

// The states of the page's AudioContexts and the loudest sample of the last
// few milliseconds sent to the loudspeaker.
export function soundCheck(page) {
    return page.evaluate(() => window.__soundCheck());
}

// What the page's origin keeps in the browser: its cookies, the keys of its
// local and session storage, its databases and the folders of its private
// file system.
export function storageKept(page) {
    return page.evaluate(async () => {
        const folders = [];
        for await (const [name] of await navigator.storage.getDirectory()) folders.push(name);
        return {
            cookies: document.cookie,
            local: Object.keys(localStorage),
            session: Object.keys(sessionStorage),
            databases: (await indexedDB.databases()).map((database) => database.name),
            folders,
        };
    });
}

// What the viewer sees: the canvas js-dos draws into (or the player's), shrunk to 64x48, as
// mean brightness (0-255) of all of it, of its top eighth and of its middle
// third, a hash of its pixels, and its size beside the stage's; null before
// the emulator draws.
export function samplePicture(page) {
    return page.evaluate(() => {
        const canvas = document.querySelector("#screen canvas") ?? document.querySelector("canvas#screen");
        if (!canvas || canvas.width === 0) return null;
        const small = document.createElement("canvas");
        small.width = 64;
        small.height = 48;
        const context = small.getContext("2d");
        context.drawImage(canvas, 0, 0, small.width, small.height);
        const pixels = context.getImageData(0, 0, small.width, small.height).data;
        const rows = new Array(small.height).fill(0);
        let hash = 2166136261;
        for (let i = 0; i < pixels.length; i += 4) {
            rows[Math.floor(i / 4 / small.width)] += (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3 / small.width;
            hash = Math.imul(hash ^ pixels[i] ^ (pixels[i + 1] << 8) ^ (pixels[i + 2] << 16), 16777619) >>> 0;
        }
        const mean = (from, to) => rows.slice(from, to).reduce((sum, row) => sum + row, 0) / (to - from);
        const box = canvas.getBoundingClientRect();
        const stage = document.getElementById("stage").getBoundingClientRect();
        return {
            brightness: mean(0, 48),
            top: mean(0, 6),
            middle: mean(16, 32),
            hash,
            box: { width: box.width, height: box.height },
            stage: { width: stage.width, height: stage.height },
        };
    });
}

// A fresh page (its own context: no storage from another test) at `path`
// (with its query) recording console errors, uncaught exceptions and
// requests to any other origin. `contextOptions` for playwright's newContext.
export async function openPage(browser, origin, path, contextOptions = {}) {
    const context = await browser.newContext({ viewport: { width: 960, height: 760 }, ...contextOptions });
    const page = await context.newPage();
    await page.addInitScript(tapTheSound);
    const problems = [];
    const requests = [];
    page.on("console", (message) => {
        if (message.type() === "error") problems.push(`console error: ${message.text()}`);
    });
    page.on("crash", () => problems.push("the page crashed"));
    page.on("pageerror", (error) => problems.push(`uncaught: ${error.message}`));
    page.on("request", (request) => {
        requests.push(request.url());
        const url = new URL(request.url());
        if (url.origin !== origin && url.protocol !== "data:" && url.protocol !== "blob:") {
            problems.push(`request to another origin: ${request.url()}`);
        }
    });
    const transfers = [];
    page.on("requestfinished", async (request) => {
        const sizes = await request.sizes().catch(() => null);
        if (sizes) transfers.push({ url: request.url(), bytes: sizes.responseBodySize });
    });
    page.on("requestfailed", (request) => problems.push(`request failed: ${request.url()} ${request.failure()?.errorText}`));
    page.on("response", (response) => {
        if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
    });
    const navigationStart = Date.now();
    await page.goto(`${origin}/${path}`);
    return { page, context, problems, requests, transfers, navigationStart };
}

// For a file of tests: the site served and Chromium launched before its
// tests, both closed after them. open(path, contextOptions) is openPage's
// on the site; origin is the site's.
export function siteInChromium() {
    let server;
    let browser;
    before(async () => {
        mkdirSync(ARTEFACTS, { recursive: true });
        server = await startServer(WEB);
        browser = await launchBrowser();
    });
    after(async () => {
        await browser?.close();
        await server?.close();
    });
    return {
        get origin() {
            return server.origin;
        },
        open: (path, contextOptions) => openPage(browser, server.origin, path, contextOptions),
    };
}

// body(opened) on the page `opening` resolves to (openPage's record, or one
// made of it), and then the page must have recorded no problem; its context
// is closed either way.
export async function withPage(opening, body) {
    const opened = await opening;
    try {
        await body(opened);
        assert.deepEqual(opened.problems, []);
    } finally {
        await opened.context.close();
    }
}
