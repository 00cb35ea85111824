// The player page: the demo on our own emulated PC in WebAssembly
// (web/show.js), with the native player's keys, controls for touch and
// mouse, and a test interface (?test).
//   ?adapter=vga|ega|cga   ?autostart   ?effect=NAME   ?time=HH:MM:SS[.hh]
//   ?scale=integer|smooth  ?test[=captures]

// The build puts a hash of the site's files into every URL between them, so
// that a rebuilt site never pairs with a file the browser cached before.
import { KEY_HELP, playerAction, scanCodes } from "./keys.js?v=@PAGE_HASH@";
import { choices, pageParameters, readParameters, showError, startPage } from "./parameters.js?v=@PAGE_HASH@";
import { encodePng } from "./png.js?v=@PAGE_HASH@";
import { OSCILLATOR_HZ, Show } from "./show.js?v=@PAGE_HASH@";

const version = new URL(import.meta.url).search;

const $ = (id) => document.getElementById(id);

// The effects as --effect takes them (web_effects() of the module says
// their frames once it runs).
const EFFECT_NAMES = ["group-logo", "dots", "plasma", "picture", "wobble", "rotozoom", "checkerboard"];
const ADAPTERS = choices({ vga: "VGA", ega: "EGA", cga: "CGA" });
const SCALES = choices({ integer: "whole multiples of the lines", smooth: "filtered" });
const TESTS = choices({ "": "the test interface", captures: "an unpaced run writing --summary and --wav" });
const VOLUME_STEP_DB = 3;
const LOWEST_VOLUME = 20;  // steps down
const CONTROLS_STAY = 2500;  // ms after the last touch or move
const CONTROLS_WIDTH = 360;  // CSS pixels the controls need
const SAID_FOR = 2000;

function checkTime(text) {
    const match = /^([01][0-9]|2[0-3]):([0-5][0-9]):([0-5][0-9])(?:\.([0-9]{2}))?$/.exec(text);
    if (!match) throw new Error(`Not a time of day: "${text}" (expected HH:MM:SS or HH:MM:SS.hh).`);
    return match[4] === undefined ? `${text}.00` : text;
}

function readPageParameters(search) {
    return readParameters(search, {
        adapter: { choices: ADAPTERS, default: "vga" },
        autostart: { flag: true },
        effect: { choices: choices(Object.fromEntries(EFFECT_NAMES.map((name) => [name, name]))) },
        time: { check: checkTime },
        scale: { choices: SCALES, default: "integer" },
        test: { choices: TESTS },
    });
}

// The browser's time of day, as the PC's clock starts at power-on.
function localTime() {
    const now = new Date();
    const two = (n) => String(n).padStart(2, "0");
    return `${two(now.getHours())}:${two(now.getMinutes())}:${two(now.getSeconds())}.${two(Math.floor(now.getMilliseconds() / 10))}`;
}

// The smallest, the 1st percentile, the median, the 99th and the largest of `values`.
function summarise(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const at = (fraction) => sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];
    return { min: sorted[0], p1: at(0.01), median: at(0.5), p99: at(0.99), max: sorted.at(-1), count: sorted.length };
}

function base64(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
}

// The largest 4:3 box in the stage; with integer scaling its height is a
// whole multiple of the picture's lines in device pixels.
function fitPicture(areaW, areaH, lines, wholeLines) {
    let h = Math.min(areaH, Math.floor((areaW * 3 + 1) / 4));
    if (wholeLines && lines > 0 && h >= lines) h -= h % lines;
    h = Math.max(h, 1);
    const w = Math.min(Math.max(Math.floor((h * 4 + 1) / 3), 1), areaW);
    return { x: Math.floor((areaW - w) / 2), y: Math.floor((areaH - h) / 2), w, h };
}

class Player {
    constructor(settings) {
        this.settings = settings;
        this.canvas = $("screen");
        this.volumeDown = 0;
        this.silent = false;
        this.userPaused = false;
        this.said = null;
        this.helpShown = false;
        this.keysDown = new Set();
    }

    async start() {
        const { settings } = this;
        const role = settings.test === "captures" ? "unpaced" : "viewer";
        // As web/src/main.cpp takes them.
        const args = [settings.adapter, settings.time ?? localTime(), ...(role === "unpaced" ? ["captures"] : [])];
        this.canvas.classList.toggle("smooth", settings.scale === "smooth");
        this.show = new Show({
            canvas: this.canvas,
            moduleUrl: "./meridovante-pc.js",
            version,
            args,
            role,
            onChange: (what) => this.onChange(what),
        });
        if (settings.test !== undefined) this.offerTestInterface();
        this.bindInput();
        new ResizeObserver(() => this.fit()).observe($("stage"));
        if (role === "viewer") this.startSound();
        await this.show.start(role === "viewer" ? settings.effect : undefined, role === "unpaced" ? ["/out"] : []);
        this.buildTimeline();
    }

    // The sound starts with the page; the browser holds it until a gesture.
    startSound() {
        this.show.startSound(this.gain()).then((context) => {
            const release = () => {
                if (context.state !== "running") context.resume();
            };
            for (const event of ["pointerdown", "keydown", "touchend"]) window.addEventListener(event, release, { capture: true });
        }, (error) => console.warn(`no sound: ${error.message}`));
    }

    gain() {
        return this.silent ? 0 : 10 ** (-VOLUME_STEP_DB * this.volumeDown / 20);
    }

    fit() {
        const stage = $("stage").getBoundingClientRect();
        const ratio = window.devicePixelRatio || 1;
        const lines = this.canvas.height || 400;
        const box = fitPicture(Math.round(stage.width * ratio), Math.round(stage.height * ratio), lines,
            this.settings.scale === "integer");
        Object.assign(this.canvas.style, {
            left: `${box.x / ratio}px`, top: `${box.y / ratio}px`, width: `${box.w / ratio}px`, height: `${box.h / ratio}px`,
        });
        // The player's words in the picture's top left corner.
        Object.assign($("said").style, { left: `${box.x / ratio + 8}px`, top: `${box.y / ratio + 6}px` });
        // The controls over the bottom of the picture, or of the stage where the picture is too narrow for them.
        const wide = box.w / ratio >= CONTROLS_WIDTH;
        Object.assign($("controls").style, {
            left: wide ? `${box.x / ratio}px` : "0px",
            width: wide ? `${box.w / ratio}px` : "100%",
            bottom: `${stage.height - (box.y + box.h) / ratio}px`,
        });
    }

    onChange(what) {
        if (what === "resized") this.fit();
        if (what === "ended") this.onEnded();
        if (what === "message") showError(this.show.message);
        this.refreshStatus();
    }

    // --- Keys ----------------------------------------------------------------

    bindInput() {
        window.addEventListener("keydown", (event) => this.onKey(event, true));
        window.addEventListener("keyup", (event) => this.onKey(event, false));
        window.addEventListener("blur", () => this.releaseKeys());
        document.addEventListener("visibilitychange", () => this.onVisibility());
        const stage = $("stage");
        stage.addEventListener("pointermove", () => this.revealControls());
        stage.addEventListener("pointerdown", (event) => {
            if (event.target === this.canvas && !$("controls").classList.contains("shown")) event.preventDefault();
            this.revealControls();
        });
        const click = (id, action) => $(id).addEventListener("click", (event) => {
            event.stopPropagation();
            this.act(action);
            this.revealControls();
        });
        click("playpause", "pause");
        click("previous", "previous");
        click("next", "next");
        click("mute", "mute");
        click("fullscreen", "fullscreen");
        click("end", "end");
        $("volume").addEventListener("input", (event) => {
            this.volumeDown = LOWEST_VOLUME - Number(event.target.value);
            this.silent = false;
            this.applyVolume();
            this.revealControls();
        });
        document.addEventListener("fullscreenchange", () => this.refreshStatus());
    }

    onKey(event, down) {
        if (!this.show || this.show.result) return;
        const action = playerAction(event);
        if (down && this.helpShown) {
            // Any key closes the help, and does nothing else.
            event.preventDefault();
            if (!event.repeat) this.setHelp(false);
            return;
        }
        if (action) {
            event.preventDefault();
            if (down && !event.repeat) this.act(action, event.timeStamp);
            return;
        }
        const codes = scanCodes(event.code, down);
        if (codes.length === 0 || event.ctrlKey || event.metaKey) return;
        event.preventDefault();
        if (down && event.repeat) return;  // the PC's keyboard makes its own repeats
        if (down) this.keysDown.add(event.code);
        else if (!this.keysDown.delete(event.code)) return;
        // Escape ends the demo: a pause ends first, so that the PC gets there.
        if (down && event.code === "Escape") this.setPaused(false);
        this.show.pressKey(codes);
    }

    releaseKeys() {
        for (const code of this.keysDown) this.show?.pressKey(scanCodes(code, false));
        this.keysDown.clear();
    }

    // A player's action, from a key or a control; `asked` the time of the key event.
    act(action, asked = performance.now()) {
        const { show } = this;
        switch (action) {
            case "pause": this.setPaused(!show.paused); break;
            case "step": show.requestStep(); this.userPaused = true; break;
            case "next":
            case "previous": {
                const why = show.jump(action === "next" ? 1 : -1, asked);
                if (why) this.say(why);
                break;
            }
            case "louder":
            case "quieter":
                this.volumeDown = Math.min(LOWEST_VOLUME, Math.max(0, this.volumeDown + (action === "quieter" ? 1 : -1)));
                this.silent = false;
                this.applyVolume();
                break;
            case "mute": this.silent = !this.silent; this.applyVolume(); break;
            case "help": this.setHelp(true); break;
            case "fullscreen": this.toggleFullscreen(); break;
            case "screenshot": this.screenshot(); break;
            case "end": show.requestEnd(); break;
            default: break;
        }
        this.refreshStatus();
    }

    setPaused(paused) {
        this.userPaused = paused;
        this.show.setPaused(paused || document.hidden);
    }

    // A hidden tab pauses the show, and it goes on when it comes back (unless the viewer paused it).
    onVisibility() {
        if (!this.show || this.show.result) return;
        this.show.setPaused(document.hidden || this.userPaused);
    }

    applyVolume() {
        this.show.setVolume(this.gain());
        $("volume").value = String(LOWEST_VOLUME - this.volumeDown);
        this.say(this.silent ? "sound off" : `volume ${-VOLUME_STEP_DB * this.volumeDown} dB`);
    }

    setHelp(shown) {
        this.helpShown = shown;
        $("help").hidden = !shown;
    }

    toggleFullscreen() {
        if (!document.fullscreenEnabled) {
            this.say("full screen is not available here");
        } else if (document.fullscreenElement) {
            document.exitFullscreen();
        } else {
            $("stage").requestFullscreen().catch((error) => this.say(`full screen refused: ${error.message}`));
        }
    }

    // F12: the picture on screen, 4:3 as the monitor shows it, as a PNG download.
    async screenshot() {
        const { picture, shown } = this.show;
        if (!picture.rgba) return;
        const monitor = this.show.monitorPicture();
        const blob = await encodePng(monitor.rgba, monitor.width, monitor.height);
        const link = document.createElement("a");
        link.href = URL.createObjectURL(blob);
        link.download = `meridovante-${String(shown.frame).padStart(5, "0")}.png`;
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 10_000);
        this.say(`screenshot of frame ${shown.frame}`);
    }

    say(text) {
        this.said = { text, until: performance.now() + SAID_FOR };
        this.refreshStatus();
        setTimeout(() => this.refreshStatus(), SAID_FOR + 50);
    }

    // --- Controls ------------------------------------------------------------

    buildTimeline() {
        const timeline = $("timeline");
        const { effects } = this.show;
        const total = effects.at(-1).last;
        effects.forEach((effect, index) => {
            const button = document.createElement("button");
            button.type = "button";
            button.textContent = effect.name;
            button.title = `${effect.name}: frames ${effect.first}-${effect.last}`;
            button.style.flexGrow = String((effect.last - effect.first + 1) / total);
            button.addEventListener("click", (event) => {
                event.stopPropagation();
                const why = this.show.jumpToEffect(index);
                if (why) this.say(why);
                this.revealControls();
            });
            timeline.append(button);
        });
    }

    revealControls() {
        const controls = $("controls");
        if (!this.show || this.settings.test === "captures") return;
        controls.classList.add("shown");
        clearTimeout(this.hideControls);
        this.hideControls = setTimeout(() => {
            if (!controls.matches(":hover") && !controls.contains(document.activeElement)) controls.classList.remove("shown");
            else this.revealControls();
        }, CONTROLS_STAY);
    }

    refreshStatus() {
        const { show } = this;
        if (!show) return;
        const playing = !show.paused;
        $("playpause").classList.toggle("paused", !playing);
        $("playpause").setAttribute("aria-label", playing ? "Pause" : "Play");
        $("mute").classList.toggle("silent", this.silent);
        $("mute").setAttribute("aria-label", this.silent ? "Sound on" : "Sound off");
        $("fullscreen").setAttribute("aria-label", document.fullscreenElement ? "Leave full screen" : "Full screen");
        const frame = show.shown.frame;
        const current = show.effects.length ? show.effectAt(frame) : -1;
        [...$("timeline").children].forEach((button, index) => button.classList.toggle("current", index === current));
        let said = "";
        if (this.said && performance.now() < this.said.until) said = this.said.text;
        else if (show.paused && current >= 0) said = `paused at frame ${frame} (${show.effects[current].name})`;
        $("said").textContent = said;
        $("said").hidden = said === "";
    }

    onEnded() {
        $("controls").classList.remove("shown");
        $("said").hidden = true;
        this.fit();
        // A run that did not end well says why, over the text screen.
        const { status } = this.show.result;
        if (status !== 0) {
            const said = this.show.diagnostics.slice(-3).join("\n");
            showError(`The show ended with status ${status}${said ? `:\n${said}` : "."}`);
        }
    }

    // --- Tests ---------------------------------------------------------------

    offerTestInterface() {
        const { show } = this;
        let resolveReady;
        const ready = new Promise((resolve) => { resolveReady = resolve; });
        const started = show.start.bind(show);
        show.start = async (...args) => {
            const result = await started(...args);
            resolveReady();
            return result;
        };
        show.hashJumpPictures = true;
        window.meridovanteTest = {
            ready,
            ended: show.ended.then(({ status, text }) => ({ status, text: new TextDecoder("latin1").decode(text) })),
            state: () => ({
                shownFrame: show.shown.frame,
                shownTime: show.shown.t,
                emulatedFrame: show.emulated.frame,
                emulatedTime: show.emulated.t,
                emulatedTicks: show.emulated.t * OSCILLATOR_HZ,
                paused: show.paused,
                snapshots: [...show.snapshots.keys()],
                jumps: show.jumps,
                presented: show.presented,
                dropped: show.dropped,
                underruns: show.underruns,
                underrunFrames: show.underrunFrames,
                soundDelay: show.soundDelay,
                offsets: show.offsets.length ? { ...summarise(show.offsets), worst: show.worstOffset } : null,
                audio: show.sound?.context.state ?? "none",
                firstPicture: show.firstPicture,
                ended: show.result !== null,
                canvas: { width: this.canvas.width, height: this.canvas.height },
            }),
            picture: () => show.pictureHash(),
            // A file the run wrote (a test run's captures), in base64.
            readFile: (name) => base64(show.module.FS.readFile(`/out/${name}`)),
            // The samples made after the next begin (a jump's new place), `count` of them.
            tapSound: (count) => show.tapSound(count),
        };
    }
}

async function main() {
    const settings = pageParameters(readPageParameters);
    if (settings === null) return;
    const help = $("help-keys");
    for (const [keys, what] of KEY_HELP) {
        const row = document.createElement("tr");
        row.innerHTML = "<th></th><td></td>";
        row.firstChild.textContent = keys;
        row.lastChild.textContent = what;
        help.append(row);
    }
    const player = new Player(settings);
    startPage(settings, settings.autostart || settings.test !== undefined,
        () => player.start().catch((error) => showError(`The player could not start: ${error.message}`)));
}

main();
