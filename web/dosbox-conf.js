// The DOSBox configuration that runs MERIDOV.COM, and the checks of the page's
// parameters that shape it. Shared by the page and by the bundle maker, so the
// bundle's own configuration is the page's default one.

// The page's adapter names and DOSBox's machine types for them. "vgaonly" is
// a plain VGA without the S3's VESA modes, as the program expects.
export const ADAPTERS = { vga: "vgaonly", ega: "ega", cga: "cga" };

// js-dos's emulators. Only DOSBox-X has processors older than the 386.
export const BACKENDS = { dosbox: [], dosboxX: ["286", "8086"] };

// Emulated instructions a millisecond: the least at which no frame of the
// show is late in DOSBox, 10,250 on VGA, plus a quarter, as scripts/run-dos.sh
// runs it (docs/performance.md).
export const CYCLES = 12800;

// The test switches MERIDOV.COM reads from its command tail; nothing else may
// reach the command line, which is a line of the autoexec.
const TEST_SWITCHES = [
    /^\/T [0-2][0-9]:[0-5][0-9]:[0-5][0-9]\.[0-9][0-9]$/i,
    /^\/[FD] [0-9]{1,5}$/i,
    /^\/O$/i,
];

// A program's command tail in its PSP: a length byte, then at most 126
// characters (the space after the program's name first) and the closing CR.
const COMMAND_TAIL_LIMIT = 125;

// The switches of a test run as one command tail, or an Error naming the
// first part that is not one of them.
export function checkTestSwitches(text) {
    const parts = text.trim().split(/\s+(?=\/)/).filter((part) => part !== "");
    for (const part of parts) {
        const normal = part.replace(/\s+/g, " ");
        if (!TEST_SWITCHES.some((pattern) => pattern.test(normal))) {
            throw new Error(`not a test switch: "${part}" (expected /T HH:MM:SS.hh, /F N, /D N or /O)`);
        }
    }
    const tail = parts.map((part) => part.replace(/\s+/g, " ")).join(" ");
    if (tail.length > COMMAND_TAIL_LIMIT) {
        throw new Error(`the test switches are ${tail.length} characters; DOS passes at most ${COMMAND_TAIL_LIMIT}`);
    }
    return tail;
}

// Files a test run leaves beside the program: its standard output, and a
// file written once it has returned to DOS, holding its exit status.
export const TEST_OUTPUT = "OUT.TXT";
export const TEST_STATUS = "STATUS.TXT";

// A batch file of the bundle that writes the exit status of the program run
// before it to TEST_STATUS. DOS has no way to print ERRORLEVEL, only
// "IF ERRORLEVEL n" (true for n and above), so a ladder sets S at every level
// reached. It is a file of its own: DOSBox's autoexec holds only 4 KiB.
export const EXIT_CODE_BATCH = "EXITCODE.BAT";

export function exitCodeBatch() {
    const lines = ["@ECHO OFF", "SET S=0"];
    for (let level = 1; level < 256; level++) {
        lines.push(`IF ERRORLEVEL ${level} SET S=${level}`);
    }
    // Written under another name first, so that the status file is whole
    // whenever it exists.
    lines.push("ECHO S%S% > ST.TMP", `REN ST.TMP ${TEST_STATUS}`, "SET S=", "");
    return lines.join("\r\n");
}

// The whole configuration. adapter: a key of ADAPTERS; cputype: null or one of
// the backend's older processors; test: null, or checked switches for a test
// run. Without a test the autoexec ends with the program, so that its closing
// text stays on the DOS screen with the prompt under it.
export function dosboxConf({ adapter = "vga", cputype = null, test = null } = {}) {
    const run = test === null ? ["MERIDOV"] : [`MERIDOV ${test} > ${TEST_OUTPUT}`, `CALL ${EXIT_CODE_BATCH}`];
    return [
        "[sdl]",
        "autolock=false",
        "output=surface",
        "[dosbox]",
        `machine=${ADAPTERS[adapter]}`,
        "memsize=16",
        "[cpu]",
        "core=normal",
        `cputype=${cputype ?? "auto"}`,
        `cycles=fixed ${CYCLES}`,
        // js-dos plays the mixer's samples through an AudioWorklet at 44.1 kHz.
        "[mixer]",
        "rate=44100",
        "[sblaster]",
        "sbtype=none",
        "oplmode=opl2",
        "oplrate=44100",
        "[speaker]",
        "pcspeaker=false",
        "tandy=off",
        "disney=false",
        "[joystick]",
        "joysticktype=none",
        "[serial]",
        "serial1=disabled",
        "serial2=disabled",
        "[dos]",
        "xms=false",
        "ems=false",
        "umb=false",
        "[ipx]",
        "ipx=false",
        "[autoexec]",
        "mount c .",
        "c:",
        ...run,
        "",
    ].join("\r\n");
}
