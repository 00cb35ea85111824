// Makes the static site: the player page with our PC's module (index.html),
// the DOS program's page with the js-dos files it loads and the bundle of the
// DOS build (dos.html), and the licence texts of what is copied.
//   node web/build.mjs --module MODULE_DIR --com MERIDOV.COM --data DATA_DIR --out OUT_DIR
// MODULE_DIR holds meridovante-pc.js, .wasm and .data (the web preset's build).
import { createHash } from "node:crypto";
import { copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { gzipSync } from "node:zlib";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { EXIT_CODE_BATCH, dosboxConf, exitCodeBatch } from "./dosbox-conf.js";
import { zip } from "./zip.js";

const here = dirname(fileURLToPath(import.meta.url));
const modules = join(here, "node_modules");

function fail(message) {
    console.error(`build-web: ${message}`);
    process.exit(1);
}

function packageVersion(name) {
    return JSON.parse(readFileSync(join(modules, name, "package.json"), "utf8")).version;
}

function hashOf(bytes) {
    return createHash("sha256").update(bytes).digest("hex").slice(0, 16);
}

const { values: args } = parseArgs({
    options: {
        module: { type: "string" }, com: { type: "string" }, data: { type: "string" }, out: { type: "string" },
    },
});
for (const name of ["module", "com", "data", "out"]) {
    if (!args[name]) fail(`--${name} is required`);
}

// The bundle: the program and its data folder at the root, as on a floppy,
// and js-dos's configuration folder.
function readBundleFiles() {
    let program;
    try {
        program = readFileSync(args.com);
    } catch (error) {
        fail(`cannot read the DOS program ${args.com}: ${error.message}`);
    }
    let dataNames;
    try {
        dataNames = readdirSync(args.data).filter((name) => statSync(join(args.data, name)).isFile()).sort();
    } catch (error) {
        fail(`cannot read the data folder ${args.data}: ${error.message}`);
    }
    if (dataNames.length === 0) fail(`the data folder ${args.data} is empty`);
    return [
        { name: ".jsdos/", data: Buffer.alloc(0) },
        { name: ".jsdos/dosbox.conf", data: Buffer.from(dosboxConf()) },
        { name: ".jsdos/jsdos.json", data: Buffer.from(JSON.stringify({ version: "8" })) },
        { name: "MERIDOV.COM", data: program },
        { name: EXIT_CODE_BATCH, data: Buffer.from(exitCodeBatch()) },
        { name: "data/", data: Buffer.alloc(0) },
        ...dataNames.map((name) => ({ name: `data/${name}`, data: readFileSync(join(args.data, name)) })),
    ];
}

// What the page loads of js-dos for its two backends; the rest of its dist/
// (the JSPI build of DOSBox-X, the file explorer, source maps) stays out.
const JS_DOS_FILES = [
    "js-dos.js",
    "js-dos.css",
    "emulators/emulators.js",
    "emulators/wlibzip.js",
    "emulators/wlibzip.wasm",
    "emulators/wdosbox.js",
    "emulators/wdosbox.wasm",
    "emulators/wdosbox-x.js",
    "emulators/wdosbox-x.wasm",
];

// js-dos ships the files of the emulators package in its dist/: the licence
// and the corresponding source named on the page are that package's, so the
// build insists that the copies are that package's files.
function checkEmulatorsAreThePackage() {
    for (const file of JS_DOS_FILES.filter((name) => name.startsWith("emulators/"))) {
        const shipped = readFileSync(join(modules, "js-dos/dist", file));
        const packaged = readFileSync(join(modules, "emulators/dist", file.slice("emulators/".length)));
        if (!shipped.equals(packaged)) {
            fail(`js-dos's ${file} differs from the emulators package's: the licence notice would be wrong`);
        }
    }
}

function fillTemplate(text, values) {
    return text.replace(/@([A-Z_]+)@/g, (whole, key) => {
        if (!Object.hasOwn(values, key)) fail(`unknown template key ${whole}`);
        return values[key];
    });
}

checkEmulatorsAreThePackage();
const versions = { jsDos: packageVersion("js-dos"), emulators: packageVersion("emulators") };
const jsDosDir = `js-dos-${versions.jsDos}`;

rmSync(args.out, { recursive: true, force: true });
mkdirSync(join(args.out, jsDosDir, "emulators"), { recursive: true });
for (const file of JS_DOS_FILES) {
    copyFileSync(join(modules, "js-dos/dist", file), join(args.out, jsDosDir, file));
}

const bundle = zip(readBundleFiles());
const bundleName = `meridov-${hashOf(bundle)}.jsdos`;
writeFileSync(join(args.out, bundleName), bundle);

// The pages' own files, and the module's. Every URL between them carries a
// hash of them all, so that a rebuilt site never pairs with a file the
// browser cached from an older one.
const PAGE_FILES = ["player.js", "show.js", "pc-module.js", "keys.js", "png.js", "parameters.js", "sound-worklet.js",
    "look-ahead.js", "dos.js", "dosbox-conf.js", "meridovante.css"];
// The modules that name each other with the hash.
const HASHED_IMPORTS = ["player.js", "show.js", "look-ahead.js", "dos.js"];
const MODULE_FILES = ["meridovante-pc.js", "meridovante-pc.wasm", "meridovante-pc.data"];
const sources = [...PAGE_FILES.map((file) => join(here, file)), ...MODULE_FILES.map((file) => join(args.module, file))];
const read = (source) => {
    try {
        return readFileSync(source);
    } catch (error) {
        return fail(`cannot read ${source}: ${error.message}`);
    }
};
const pageHash = hashOf(Buffer.concat(sources.map(read)));
for (const source of sources) {
    const name = source.split("/").pop();
    const bytes = read(source);
    if (HASHED_IMPORTS.includes(name)) {
        writeFileSync(join(args.out, name), fillTemplate(bytes.toString("utf8"), { PAGE_HASH: pageHash }));
    } else if (name.endsWith(".data")) {
        // Sent gzipped whatever the server does: the page unpacks it (web/pc-module.js).
        writeFileSync(join(args.out, `${name}.gz`), gzipSync(bytes, { level: 9 }));
    } else {
        writeFileSync(join(args.out, name), bytes);
    }
}

// The markup both pages share, which a page names by a template key on a line
// of its own: the first lines of the document and its head, and the start
// form's choice of adapter with its button (parameters.js's startPage works
// them).
const SHARED_MARKUP = {
    PAGE_HEAD: `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="referrer" content="no-referrer">`,
    START_CHOICE: `    <fieldset>
      <legend>Display adapter</legend>
      <label><input type="radio" name="adapter" value="vga" checked> VGA</label>
      <label><input type="radio" name="adapter" value="ega"> EGA</label>
      <label><input type="radio" name="adapter" value="cga"> CGA</label>
    </fieldset>
    <button id="play" type="submit">Start, with sound</button>`,
};

const values = {
    BUNDLE: bundleName,
    JS_DOS: jsDosDir,
    JS_DOS_VERSION: versions.jsDos,
    EMULATORS_VERSION: versions.emulators,
    PAGE_HASH: pageHash,
};
for (const page of ["index.html", "dos.html"]) {
    const text = readFileSync(join(here, page), "utf8");
    writeFileSync(join(args.out, page), fillTemplate(text, { ...values, ...SHARED_MARKUP }));
}
writeFileSync(join(args.out, "LICENSES.txt"), fillTemplate(readFileSync(join(here, "LICENSES.txt"), "utf8"), values));
copyFileSync(join(modules, "emulators/LICENSE"), join(args.out, "GPL-2.0.txt"));
copyFileSync("/usr/share/common-licenses/LGPL-2.1", join(args.out, "LGPL-2.1.txt"));

let total = 0;
for (const name of readdirSync(args.out, { recursive: true })) {
    const stat = statSync(join(args.out, name));
    if (stat.isFile()) total += stat.size;
}
const moduleBytes = MODULE_FILES.map((file) => (file.endsWith(".data") ? `${file}.gz` : file))
    .reduce((sum, file) => sum + statSync(join(args.out, file)).size, 0);
console.log(`build-web: ${args.out}: the player (module ${(moduleBytes / 1e6).toFixed(2)} MB), ` +
    `${bundleName} (${bundle.length} bytes) with js-dos ${versions.jsDos}, ${(total / 1e6).toFixed(2)} MB in all`);
