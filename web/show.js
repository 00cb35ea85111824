// The show on the page: the module's PC (web/src/frontend.h), its pacing
// to the page's clock, its pictures on the canvas and its sound through the
// AudioWorklet, the look-ahead's snapshots and the jumps between effects.
//
// Pacing. The page's clock is performance.now(): from an anchor (the start,
// the end of a pause, a jump) virtual time runs with it. Each animation frame
// lets the PC run until its time is LEAD ahead of the clock, so that the
// sound device always holds some, and shows the latest picture that is due.
// A picture is due when the sound made with it is heard: the AudioWorklet
// says which sample it plays when, and the pictures wait that long behind
// the clock, so that picture and sound keep within a frame of each other on
// any display rate. Retraces that come faster than the display's frames
// are dropped (their lines are still drawn, under the next picture).

import { createPc } from "./pc-module.js?v=@PAGE_HASH@";

export const OSCILLATOR_HZ = 14318180;
export const SOUND_RATE = 49716;

// How far the PC runs ahead of the clock: what the sound device holds, for
// animation frames that come late. It adds nothing to the sound's delay: the
// device starts (again after a jump) with that much, and plays on from it.
const LEAD = 0.1;
// A PC this far behind the clock (a stall of the page) moves the clock instead
// of racing through the lost time.
const MAX_LAG = 1;
// The longest the pictures wait behind the clock for the sound: a longer
// measure is taken for a glitch of the reports.
const MAX_SOUND_DELAY = 0.3;
// Page Up in an effect's first seconds goes to the effect before.
const PREVIOUS_WITHIN = 3;
// An unpaced run lets the page breathe this often (ms).
const UNPACED_SLICE = 30;

// The picture on the canvas: an RGBA copy of the module's, kept in step by
// the lines each retrace changed.
class Picture {
    constructor() {
        this.width = 0;
        this.height = 0;
        this.rgba = null;
    }

    // A retrace's changes, as bands of whole lines (copies of the module's memory).
    static changes(heap, r) {
        const bands = [];
        const rowBytes = r.width * 4;
        for (let y = 0; y < r.height;) {
            if (!heap[r.changed + y]) {
                y++;
                continue;
            }
            let end = y + 1;
            while (end < r.height && heap[r.changed + end]) end++;
            bands.push({ top: y, rows: end - y, bytes: heap.slice(r.rgba + y * rowBytes, r.rgba + end * rowBytes) });
            y = end;
        }
        return bands;
    }

    // Applies a retrace's bands; the lines drawn, [top, bottom).
    apply(width, height, bands) {
        let resized = false;
        if (width !== this.width || height !== this.height) {
            this.width = width;
            this.height = height;
            this.rgba = new Uint8ClampedArray(width * height * 4);
            resized = true;
        }
        let top = resized ? 0 : height, bottom = resized ? height : 0;
        for (const band of bands) {
            this.rgba.set(band.bytes, band.top * width * 4);
            top = Math.min(top, band.top);
            bottom = Math.max(bottom, band.top + band.rows);
        }
        return { top, bottom, resized };
    }
}

// FNV-1a (64 bits) of the RGB bytes of RGBA pixels, as hex: what the
// browser tests compare with native screenshots.
export function rgbHash(rgba) {
    let low = 0x84222325, high = 0xcbf29ce4;  // 0xcbf29ce484222325
    for (let i = 0; i < rgba.length; i++) {
        if ((i & 3) === 3) continue;
        low = (low ^ rgba[i]) >>> 0;
        // times 0x100000001b3, in 32-bit halves
        const lowTimes = low * 0x1b3;
        const carry = Math.floor(lowTimes / 0x100000000);
        high = (Math.imul(high, 0x1b3) + Math.imul(low, 0x100) + carry) >>> 0;
        low = lowTimes >>> 0;
    }
    return high.toString(16).padStart(8, "0") + low.toString(16).padStart(8, "0");
}

export class Show {
    // canvas: where the picture goes; options: the run's command-line words;
    // role "viewer" (paced, with look-ahead) or "unpaced" (a test run's captures).
    constructor({ canvas, moduleUrl, version, args, role, onChange }) {
        this.canvas = canvas;
        this.context2d = canvas.getContext("2d", { alpha: false });
        this.moduleUrl = moduleUrl;
        this.version = version;
        this.args = args;
        this.role = role;
        this.effects = [];
        this.onChange = onChange ?? (() => {});
        this.picture = new Picture();
        this.queue = [];         // retraces not yet shown: {t, frame, width, height, bands}
        this.shown = { t: 0, frame: 0 };
        this.emulated = { t: 0, frame: 0 };
        this.anchor = null;      // {wall (ms), virtual (s)}
        this.parked = null;      // the PC waiting in a retrace: its wake-up
        this.paused = false;
        this.steps = 0;          // frame steps asked for while paused
        this.keys = [];
        this.endRequested = false;
        this.snapshots = new Map();
        this.waitingForSnapshot = null;  // a jump waiting for the look-ahead: {first, asked}
        this.jumping = null;             // a jump done, until its first picture: {first, asked}
        this.lastJump = null;
        this.jumps = [];
        this.hashJumpPictures = false;  // a test's: each jump's first picture hashed
        this.soundDelay = 0;     // seconds the pictures wait behind the clock for the sound
        this.frameInterval = 1000 / 60;  // ms between the display's frames, as the animation frames come
        this.offsets = [];       // ms the picture on screen was ahead of the sound, at each present
        this.sound = null;       // {context, node} once the audio is set up
        this.sampleIndex = 0;    // of the next sample sent
        this.heard = null;       // the worklet's last report, with the wall time it stands for
        this.underruns = 0;
        this.underrunFrames = [];  // the frame on screen when the worklet told of one
        this.dropped = 0;
        this.presented = 0;
        this.result = null;
        this.diagnostics = [];   // what the run said on standard error (a fault, a missing file)
        this.ended = new Promise((resolve) => { this.resolveEnded = resolve; });
        this.firstPicture = null;
        this.soundTap = null;    // a test's copy of the samples after a begin
        this.frameCallback = (now) => this.onAnimationFrame(now);
    }

    // Loads the module and starts the run (and the look-ahead beside it),
    // from power-on or at the effect named `effect`.
    async start(effect, folders = []) {
        this.module = await createPc(new URL(this.moduleUrl, location.href).href, this.version, {
            page: this.pageInterface(),
            print: (text) => console.log(text),
            printErr: (text) => {
                this.diagnostics.push(text);
                console.warn(text);
            },
        });
        this.effects = JSON.parse(this.module.UTF8ToString(this.module._web_effects()));
        for (const folder of folders) this.module.FS.mkdir(folder);
        if (this.role === "viewer") this.startLookAhead();
        if (effect !== undefined) this.startAt(this.effects.findIndex((e) => e.name === effect));
        requestAnimationFrame(this.frameCallback);
        // main runs until the first retrace that waits, then returns here.
        this.module.callMain([this.role, ...this.args]);
    }

    startLookAhead() {
        this.worker = new Worker(new URL(`look-ahead.js${this.version}`, location.href), { type: "module" });
        this.worker.onmessage = ({ data }) => {
            if (data.snapshot) {
                this.snapshots.set(data.snapshot.first, data.snapshot.state);
                this.onChange();
                if (this.waitingForSnapshot?.first === data.snapshot.first) {
                    const { first, asked } = this.waitingForSnapshot;
                    this.waitingForSnapshot = null;
                    this.jumpTo(first, asked);
                }
            } else if (data.message) {
                console.warn(`look-ahead: ${data.message}`);
            }
        };
        this.worker.onerror = (event) => console.error(`look-ahead: ${event.message}`);
        this.worker.postMessage({
            module: new URL(this.moduleUrl, location.href).href,
            version: this.version,
            args: this.args,
            last: this.effects.at(-1).first,
        });
    }

    // What web/src/library.js calls.
    pageInterface() {
        return {
            begin: (now) => this.onBegin(now / OSCILLATOR_HZ),
            retrace: (r, wakeUp) => this.onRetrace(r, wakeUp),
            snapshot: () => { throw new Error("only a look-ahead takes snapshots"); },
            takeKeys: (capacity) => this.keys.splice(0, capacity),
            takeEndRequest: () => {
                const asked = this.endRequested;
                this.endRequested = false;
                return asked;
            },
            ended: (result) => this.onEnded(result),
            message: (text) => this.onMessage(text),
        };
    }

    // The viewer starts watching: at the start, and at a jump's new place.
    onBegin(virtual) {
        this.anchor = { wall: performance.now(), virtual };
        this.queue = [];
        // Sample n after a begin is the one of virtual time soundBase + n / SOUND_RATE.
        this.soundBase = virtual;
        this.sampleIndex = 0;
        this.heard = null;
        this.sound?.node.port.postMessage({ cut: true });
        this.soundTap?.begin(virtual);
    }

    // The clock's virtual time at wall time `wall` (ms).
    clock(wall) {
        if (!this.anchor) return 0;
        return this.anchor.virtual + (wall - this.anchor.wall) / 1000;
    }

    onRetrace(r, wakeUp) {
        const t = r.now / OSCILLATOR_HZ;
        const frame = r.lastFrame + 1;
        this.emulated = { t, frame };
        this.hz = r.hz;
        if (this.role === "unpaced") return this.unpacedRetrace(wakeUp);
        const heap = this.module.HEAPU8;
        if (r.count > 0) {
            const samples = new Int16Array(heap.buffer.slice(r.sound, r.sound + r.count * 2));
            this.soundTap?.take(samples);
            // A device the browser holds (no gesture yet) would only pile them up.
            if (this.sound?.context.state === "running" && !this.paused) {
                this.sound.node.port.postMessage({ samples, index: this.sampleIndex }, [samples.buffer]);
            }
            this.sampleIndex += r.count;
        }
        this.queue.push({ t, frame, width: r.width, height: r.height, bands: Picture.changes(heap, r) });
        if (this.result || this.canGoOn(t)) {
            wakeUp(0);
        } else {
            this.parked = { wakeUp, t };
        }
    }

    // Whether the PC may go on past a retrace at virtual time t now: not
    // while paused (a frame step wakes it itself), nor ahead of the clock.
    canGoOn(t) {
        return !this.paused && !this.holding && t <= this.clock(performance.now()) + LEAD;
    }

    unpacedRetrace(wakeUp) {
        const now = performance.now();
        if (now - (this.sliceStart ?? 0) < UNPACED_SLICE) {
            wakeUp(0);
            return;
        }
        // Back to the browser for a moment; a message comes back sooner than a timer.
        this.sliceStart = Infinity;
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
            this.sliceStart = performance.now();
            this.onChange();
            wakeUp(0);
        };
        channel.port2.postMessage(0);
    }

    onAnimationFrame(now) {
        requestAnimationFrame(this.frameCallback);
        if (this.role === "unpaced" || this.result) return;
        if (this.anchor && !this.paused && this.clock(now) - this.emulated.t > MAX_LAG) {
            this.anchor = { wall: now, virtual: this.emulated.t };
        }
        if (this.lastFrameAt !== undefined) {
            const interval = now - this.lastFrameAt;
            if (interval > 0 && interval < 100) this.frameInterval += (interval - this.frameInterval) * 0.1;
        }
        this.lastFrameAt = now;
        if (!this.paused && !this.holding) {
            this.followSound(now);
            this.wakeIfDue(now);
            // What is drawn now is seen at the display's next frame: the
            // picture nearest in time to the sound heard then.
            const halfFrame = 0.5 / (this.hz ?? 70);
            this.showDue(this.clock(now + this.frameInterval) - this.soundDelay + halfFrame);
        } else if (this.steps > 0) {
            this.step();
        }
    }

    wakeIfDue(now) {
        if (!this.parked || this.parked.t > this.clock(now) + LEAD) return;
        const { wakeUp } = this.parked;
        this.parked = null;
        wakeUp(0);  // the PC runs until it waits again
    }

    // Shows the latest picture due by virtual time `v`; the ones before it are dropped.
    showDue(v) {
        let due = 0;
        while (due < this.queue.length && this.queue[due].t <= v) due++;
        if (due === 0) return;
        // A jump's new place is seen from its first frame.
        if (this.jumping) due = 1;
        // Long behind (a stall of the page): what is late is not waited for.
        this.present(this.queue.splice(0, due));
    }

    // Draws the retraces `entries` (in order) and presents the last one.
    present(entries) {
        let top = Infinity, bottom = 0, resized = false;
        for (const entry of entries) {
            const drawn = this.picture.apply(entry.width, entry.height, entry.bands);
            top = Math.min(top, drawn.top);
            bottom = Math.max(bottom, drawn.bottom);
            resized ||= drawn.resized;
        }
        this.dropped += entries.length - 1;
        const last = entries.at(-1);
        this.draw(top, bottom, resized);
        this.shown = { t: last.t, frame: last.frame };
        this.presented++;
        this.noteOffset(last.t);
        this.firstPicture ??= performance.now();
        if (this.jumping && last.frame >= this.jumping.first) {
            const ms = performance.now() - this.jumping.asked;
            this.lastJump = { to: this.jumping.first, frame: last.frame, ms };
            if (this.hashJumpPictures) this.lastJump.hash = rgbHash(this.picture.rgba);
            this.jumps.push(this.lastJump);
            this.jumping = null;
        }
        this.onChange();
    }

    draw(top, bottom, resized) {
        const { width, height, rgba } = this.picture;
        if (resized || this.canvas.width !== width || this.canvas.height !== height) {
            this.canvas.width = width;
            this.canvas.height = height;
            top = 0;
            bottom = height;
            this.onChange("resized");
        }
        if (bottom <= top) return;
        this.context2d.putImageData(new ImageData(rgba, width, height), 0, 0, 0, top, width, bottom - top);
    }

    // The virtual time of the sound heard at wall time `wall`, from the
    // worklet's last report; null while none is running.
    heardAt(wall) {
        if (!this.heard || !this.sound || this.sound.context.state !== "running") return null;
        // The device plays context time contextTime at performanceTime (its
        // latency included), so sample `played`, made at context time `at`,
        // is heard at:
        const stamp = this.sound.context.getOutputTimestamp();
        if (!stamp.performanceTime) return null;
        const heardWall = stamp.performanceTime + (this.heard.at - stamp.contextTime) * 1000;
        return this.soundBase + this.heard.played / SOUND_RATE + (wall - heardWall) / 1000;
    }

    // How far a picture of time t, presented now (seen at the display's
    // next frame), is ahead of the sound heard then: kept for the figures.
    noteOffset(t) {
        const heard = this.heardAt(performance.now() + this.frameInterval);
        if (heard === null || this.paused) return;
        if (this.offsets.length === 100_000) this.offsets.shift();
        this.offsets.push((t - heard) * 1000);
        const offset = this.offsets.at(-1);
        if (!this.worstOffset || Math.abs(offset) > Math.abs(this.worstOffset.ms)) {
            this.worstOffset = { ms: offset, frame: this.shown.frame, at: performance.now() };
        }
    }

    // The sound's delay behind the clock, from the worklet's last report.
    followSound(now) {
        const heard = this.heardAt(now);
        if (heard === null) {
            // Silent until the device runs; after a jump, the delay stays until the new place's sound reports.
            if (this.sound?.context.state !== "running") this.soundDelay = 0;
            return;
        }
        const delay = this.clock(now) - heard;
        if (delay < 0 || delay > MAX_SOUND_DELAY) return;
        // Smoothly, once known: the reports come every tenth of a second and jitter by a quantum.
        this.soundDelay = this.soundDelay === 0 ? delay : this.soundDelay + (delay - this.soundDelay) * 0.05;
    }

    // --- The viewer's controls -------------------------------------------

    setPaused(paused) {
        if (paused === this.paused || this.result) return;
        const now = performance.now();
        if (paused) {
            this.pausedAt = this.clock(now);
            this.sound?.node.port.postMessage({ pause: true });
        } else {
            // The clock goes on from the picture on screen.
            this.anchor = { wall: now, virtual: this.pausedAt };
            if (this.stepped) {
                this.stepped = false;
                this.sound?.node.port.postMessage({ cut: true });
                this.anchor = { wall: now, virtual: this.shown.t + this.soundDelay };
            }
            this.sound?.node.port.postMessage({ resume: true });
        }
        this.paused = paused;
        this.steps = 0;
        this.onChange();
    }

    // One frame on: the next retrace's picture, shown at once and not heard.
    requestStep() {
        if (this.result) return;
        if (!this.paused) this.setPaused(true);
        this.steps++;
        this.step();
    }

    step() {
        if (this.steps === 0) return;
        if (this.queue.length > 0) {
            this.steps--;
            this.stepped = true;
            this.present(this.queue.splice(0, 1));
            return;
        }
        if (this.parked) {
            const { wakeUp } = this.parked;
            this.parked = null;
            wakeUp(0);  // to the next retrace, which waits again (paused) with its picture queued
            if (this.queue.length > 0) this.step();
        }
    }

    // The effect on screen at `frame` (frame 0, the start-up's, is the first effect's).
    effectAt(frame) {
        let index = 0;
        this.effects.forEach((effect, i) => { if (frame >= effect.first) index = i; });
        return index;
    }

    // Page Down, Page Up: the target's first frame, or why there is none.
    jump(direction, asked = performance.now()) {
        const effect = this.effectAt(this.shown.frame);
        let target;
        if (direction > 0) {
            if (effect + 1 >= this.effects.length) return "the last effect";
            target = effect + 1;
        } else {
            const hz = this.hz ?? 70;
            const early = effect > 0 && this.shown.frame < this.effects[effect].first + Math.floor(PREVIOUS_WITHIN * hz);
            target = early ? effect - 1 : effect;
        }
        return this.jumpToEffect(target, asked);
    }

    jumpToEffect(index, asked = performance.now()) {
        if (this.role !== "viewer" || this.result) return "no jumps in this run";
        const first = this.effects[index].first;
        if (!this.snapshots.has(first)) {
            this.waitingForSnapshot = { first, asked };
            return "";
        }
        this.jumpTo(first, asked);
        return "";
    }

    // Puts the look-ahead's copy for `first` in the place of the PC, which
    // waits in a retrace, and lets it go on from there.
    jumpTo(first, asked) {
        if (!this.parked || this.result) {
            // The PC is running (inside a retrace call of this very frame): next frame.
            requestAnimationFrame(() => this.jumpTo(first, asked));
            return;
        }
        const { wakeUp } = this.parked;
        this.parked = null;
        this.holding = false;
        this.module.putState(this.snapshots.get(first));
        this.queue = [];
        this.jumping = { first, asked };
        this.sound?.node.port.postMessage({ cut: true });
        if (this.paused) this.steps = Math.max(this.steps, 1);
        wakeUp(1);  // the copy's web_snapshot returns 1: it shows the effect from its first frame
        if (this.paused) this.step();
    }

    // The show starts at effect `index` instead of power-on: the PC waits at
    // its first retrace until the look-ahead has got there, then jumps.
    startAt(index) {
        this.holding = true;
        this.jumpToEffect(index);
    }

    pressKey(scanCodes) {
        this.keys.push(...scanCodes);
    }

    requestEnd() {
        this.endRequested = true;
        this.setPaused(false);
    }

    // --- Sound --------------------------------------------------------------

    async startSound(volume) {
        const context = new AudioContext({ sampleRate: SOUND_RATE, latencyHint: "interactive" });
        await context.audioWorklet.addModule(`sound-worklet.js${this.version}`);
        const node = new AudioWorkletNode(context, "meridovante-sound", { outputChannelCount: [1] });
        node.connect(context.destination);
        node.port.onmessage = ({ data }) => {
            this.heard = data;
            if (data.underruns > this.underruns) this.underrunFrames.push(this.shown.frame);
            this.underruns = data.underruns;
        };
        node.port.postMessage({ gain: volume, glide: 0 });
        context.addEventListener("statechange", () => node.port.postMessage({ cut: true }));
        this.sound = { context, node };
        return context;
    }

    setVolume(gain) {
        this.sound?.node.port.postMessage({ gain, glide: 0.03 });
    }

    // --- The end ------------------------------------------------------------

    onEnded(result) {
        this.result = result;
        this.parked = null;
        this.queue = [];
        this.sound?.node.port.postMessage({ cut: true });
        this.worker?.terminate();
        const { rgba, width, height } = result.picture;
        this.picture = new Picture();
        this.picture.apply(width, height, [{ top: 0, rows: height, bytes: rgba }]);
        this.draw(0, height, true);
        this.resolveEnded(result);
        this.onChange("ended");
    }

    // --- What F12 and the tests take -----------------------------------------

    // The picture on screen as a 4:3 monitor shows it (the native F12's picture).
    monitorPicture() {
        const { rgba, width, height } = this.picture;
        const m = this.module;
        const dots = m._malloc(rgba.length);
        const rows = m._malloc(4);
        m.HEAPU8.set(rgba, dots);
        const out = m._web_monitor_picture(dots, width, height, rows);
        const monitorHeight = m.HEAP32[rows >> 2];
        const result = { rgba: m.HEAPU8.slice(out, out + width * monitorHeight * 4), width, height: monitorHeight };
        m._free(dots);
        m._free(rows);
        return result;
    }

    // A hash of the picture on screen (its RGB dots), with its frame and size.
    pictureHash() {
        const { rgba, width, height } = this.picture;
        return { frame: this.shown.frame, width, height, hash: rgbHash(rgba) };
    }

    // The first `count` samples made after the next begin, with the PC's
    // time then (oscillator periods): resolves once they have come.
    tapSound(count) {
        return new Promise((resolve) => {
            const samples = new Int16Array(count);
            let taken = 0, begunAt = null;
            this.soundTap = {
                begin: (virtual) => { begunAt = Math.round(virtual * OSCILLATOR_HZ); taken = 0; },
                take: (chunk) => {
                    if (begunAt === null) return;
                    const n = Math.min(chunk.length, count - taken);
                    samples.set(chunk.subarray(0, n), taken);
                    taken += n;
                    if (taken === count) {
                        this.soundTap = null;
                        resolve({ begunAt, samples: Array.from(samples) });
                    }
                },
            };
        });
    }

    onMessage(text) {
        this.message = text;
        this.onChange("message");
    }
}
