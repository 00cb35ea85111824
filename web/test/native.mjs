// What the browser tests compare the page with: runs of the native program,
// headless, at a fixed time of day.
// MERIDOVANTE_NATIVE: the native build (build/release/meridovante).
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { decodePng } from "./png.mjs";

const NATIVE = resolve(process.env.MERIDOVANTE_NATIVE ?? "build/release/meridovante");
export const TIME = "12:00:00.00";

// The show's effects and their first frames, as --list-effects prints them.
export const EFFECTS = native(["--list-effects"]).trim().split("\n").map((line) => {
    const [name, frames] = line.trim().split(/\s+/);
    return { name, first: Number(frames.split("-")[0]) };
});

// The program's standard output.
export function native(args) {
    const run = spawnSync(NATIVE, ["--headless", "--time", TIME, ...args], { encoding: "latin1", maxBuffer: 1 << 26 });
    assert.equal(run.status, 0, `${NATIVE} ${args.join(" ")}: ${run.stderr}`);
    return run.stdout;
}

// Native pictures of `frames`: {frame: decoded PNG}, the adapter's own dots
// (raw) or 4:3 as the monitor shows them.
export function nativePictures(frames, { raw = true, adapter = "vga" } = {}) {
    const folder = mkdtempSync(join(tmpdir(), "meridovante-player-"));
    const shots = frames.flatMap((frame) => ["--screenshot", `${frame}:${join(folder, `${frame}.png`)}`]);
    native(["--adapter", adapter, "--frames", String(Math.max(...frames) + 1), ...(raw ? ["--screenshot-raw"] : []), ...shots]);
    return Object.fromEntries(frames.map((frame) => [frame, decodePng(readFileSync(join(folder, `${frame}.png`)))]));
}

// The frames the program presents at the retrace right after the one of the
// frame before: their pictures are the first of their number on the page
// (at a retrace the program lets go by unseen the page's picture takes the
// number of the frame still to come).
export function framesRightAfterTheLast() {
    const folder = mkdtempSync(join(tmpdir(), "meridovante-summary-"));
    native(["--summary", join(folder, "summary.txt")]);
    const times = readFileSync(join(folder, "summary.txt"), "latin1").trim().split("\n")
        .map((line) => Number(/ t=([\d.]+)/.exec(line)[1]));
    const period = times[1] - times[0];
    return new Set(times.flatMap((t, frame) => (frame > 0 && t - times[frame - 1] < 1.5 * period ? [frame] : [])));
}

// The whole show headless: its closing text, --summary and --wav.
export function nativeShow(adapter) {
    const folder = mkdtempSync(join(tmpdir(), "meridovante-show-"));
    const text = native(["--adapter", adapter, "--summary", join(folder, "summary.txt"), "--wav", join(folder, "show.wav")]);
    return { text, summary: readFileSync(join(folder, "summary.txt"), "latin1"), wav: readFileSync(join(folder, "show.wav")) };
}
