// The DOS program's page: reads its parameters, starts MERIDOV.COM in js-dos
// on a click (or at once with ?autostart), and in test runs offers
// window.meridovanteTest.
//   ?adapter=vga|ega|cga   ?backend=dosbox|dosboxX   ?autostart
//   ?cputype=286|8086 (DOSBox-X)   ?test=SWITCHES (the DOS build's test switches)

// The build puts a hash of the site's files into every URL between them, so
// that a rebuilt page never pairs with an old copy of a module from the
// browser's cache.
import { ADAPTERS, BACKENDS, TEST_STATUS, checkTestSwitches, dosboxConf } from "./dosbox-conf.js?v=@PAGE_HASH@";
import { pageParameters, readParameters, showError, startPage } from "./parameters.js?v=@PAGE_HASH@";

const $ = (id) => document.getElementById(id);

function readPageParameters(search) {
    const values = readParameters(search, {
        adapter: { choices: ADAPTERS, default: "vga" },
        backend: { choices: BACKENDS, default: "dosbox" },
        autostart: { flag: true },
        cputype: { check: (value) => value, default: null },
        test: { check: checkTestSwitches, default: null },
    });
    const { backend, cputype } = values;
    if (cputype !== null && !BACKENDS[backend].includes(cputype)) {
        const offered = BACKENDS[backend].length ? `it offers ${BACKENDS[backend].join(" and ")}` : "it has none";
        throw new Error(`The ${backend} backend cannot run cputype=${cputype}: ${offered}.`);
    }
    return values;
}

// The program's files, read through js-dos: the root of its file tree is the
// folder mounted as C:. DOS names know no case; a missing file is an error
// here (js-dos's own read of one never answers).
async function findDosFile(ci, name) {
    let node = await ci.fsTree();
    const path = [];
    for (const part of name.split(/[\\/]/).filter((segment) => segment !== "")) {
        node = (node.nodes ?? []).find((child) => child.name.toUpperCase() === part.toUpperCase());
        if (node === undefined) return null;
        path.push(node.name);
    }
    return node.nodes === null ? path.join("/") : null;
}

async function readDosFile(ci, name) {
    const path = await findDosFile(ci, name);
    if (path === null) throw new Error(`no file ${name} on C:`);
    return ci.fsReadFile(path);
}

// Resolves with the program's exit status once the autoexec has written it.
async function waitForExit(ci) {
    for (;;) {
        if (await findDosFile(ci, TEST_STATUS) !== null) {
            const text = new TextDecoder().decode(await readDosFile(ci, TEST_STATUS));
            const status = /S(\d+)/.exec(text);
            if (status === null) throw new Error(`${TEST_STATUS} holds no status: "${text}"`);
            return Number(status[1]);
        }
        await new Promise((resolve) => setTimeout(resolve, 250));
    }
}

function offerTestInterface(ciReady) {
    const ready = ciReady.then(() => undefined);
    window.meridovanteTest = {
        ready,
        ended: ciReady.then(waitForExit),
        readFile: async (name) => readDosFile(await ciReady, name),
    };
}

async function start(settings) {
    const body = document.body;
    const response = await fetch(body.dataset.bundle);
    if (!response.ok) throw new Error(`The program's bundle did not load (${response.status}).`);
    let bundle = new Uint8Array(await response.arrayBuffer());

    let resolveCi;
    const ciReady = new Promise((resolve) => { resolveCi = resolve; });
    if (settings.test !== null) offerTestInterface(ciReady);

    // The bundle holds the configuration of a plain run on VGA; any other run
    // gets its own written into the bundle (files given to js-dos beside a
    // bundle are written before the bundle is unpacked over them).
    const config = { dosboxConf: dosboxConf(settings), jsdosConf: { version: "8" } };
    if (config.dosboxConf !== dosboxConf()) {
        bundle = await window.emulators.bundleUpdateConfig(bundle, config);
    }
    window.Dos($("screen"), {
        ...config,
        initFs: bundle,
        pathPrefix: window.emulators.pathPrefix,
        backend: settings.backend,
        backendLocked: true,
        autoStart: true,
        kiosk: true,
        renderBackend: "canvas",
        renderAspect: "4/3",
        imageRendering: "pixelated",
        theme: "dark",
        onEvent: (event, arg) => {
            if (event === "ci-ready") resolveCi(arg);
        },
    });
    return ciReady;
}

function bindFullScreen() {
    const button = $("fullscreen");
    if (!document.fullscreenEnabled) {
        button.hidden = true;
        return;
    }
    button.addEventListener("click", () => {
        if (document.fullscreenElement) {
            document.exitFullscreen();
        } else {
            $("stage").requestFullscreen().catch((error) => console.warn(`full screen refused: ${error.message}`));
        }
    });
    document.addEventListener("fullscreenchange", () => {
        button.textContent = document.fullscreenElement ? "Leave full screen" : "Full screen";
    });
}

function main() {
    // dos.html loads js-dos's emulators.js itself (js-dos then skips it), so
    // that the bundle can be rewritten before js-dos starts; its files are on
    // this origin, not js-dos's default host.
    window.emulators.pathPrefix = new URL(`${document.body.dataset.jsDos}/emulators/`, location.href).href;
    window.emulators.pathSuffix = "";
    bindFullScreen();
    const settings = pageParameters(readPageParameters);
    if (settings === null) return;
    startPage(settings, settings.autostart, () => start(settings).catch((error) => showError(error.message)));
}

main();
