// web/src/page.h carried out in JavaScript: each call goes to the page's
// object (the module's `page` setting), and the two that wait do so through
// Asyncify, which unwinds the module's stack into its linear memory and
// rewinds it when the page wakes it.
//
// The module's whole state is its linear memory, its stack pointer and the
// files it has open; takeState and putState (on the module object) copy it
// out and put a copy in place, for the look-ahead's snapshots.

mergeInto(LibraryManager.library, {
    web_begin: function (now) {
        Module.page.begin(now);
    },

    web_retrace__deps: ["$Asyncify"],
    web_retrace: function (now, hz, lastFrame, sound, count, rgba, width, height, changed) {
        return Asyncify.handleSleep(function (wakeUp) {
            Module.page.retrace({ now, hz, lastFrame, sound, count, rgba, width, height, changed }, wakeUp);
        });
    },

    web_snapshot__deps: ["$Asyncify", "$webState"],
    web_snapshot: function (first) {
        return Asyncify.handleSleep(function (wakeUp) {
            // The stack is in linear memory only once it has unwound, which
            // happens when this call has returned.
            Promise.resolve().then(function () {
                Module.page.snapshot(first, Module.takeState(), wakeUp);
            });
        });
    },

    web_take_keys: function (out, capacity) {
        const keys = Module.page.takeKeys(capacity);
        HEAPU8.set(keys, out);
        return keys.length;
    },

    web_take_end_request: function () {
        return Module.page.takeEndRequest() ? 1 : 0;
    },

    web_ended: function (status, text, length, rgba, width, height) {
        Module.page.ended({
            status,
            text: HEAPU8.slice(text, text + length),
            picture: { rgba: HEAPU8.slice(rgba, rgba + width * height * 4), width, height },
        });
    },

    web_message: function (text) {
        Module.page.message(UTF8ToString(text));
    },

    $webState__deps: ["$Asyncify", "$FS"],
    $webState__postset: "webState();",
    $webState: function () {
        // Where Asyncify's record of the unwound stack says which export to rewind into.
        const REWIND_ID = 8;
        const openFiles = () => FS.streams.filter((stream) => stream && stream.fd > 2);

        Module.takeState = function () {
            const top = _web_memory_top();
            const sp = stackSave();
            const stackLimit = _emscripten_stack_get_end();
            return {
                low: HEAPU8.slice(0, stackLimit),
                sp,
                high: HEAPU8.slice(sp, top),
                asyncifyData: Asyncify.currData,
                files: openFiles().map((s) => ({ fd: s.fd, path: s.path, flags: s.flags, position: s.position })),
            };
        };

        // Only while this instance waits in an import: its own record's
        // export is the one the copy's stack is rewound into.
        Module.putState = function (state) {
            const rewindId = HEAP32[(Asyncify.currData + REWIND_ID) >> 2];
            for (const stream of openFiles()) FS.close(stream);
            HEAPU8.set(state.low, 0);
            HEAPU8.fill(0, state.low.length, state.sp);
            HEAPU8.set(state.high, state.sp);
            HEAPU8.fill(0, state.sp + state.high.length);
            stackRestore(state.sp);
            for (const file of state.files) {
                FS.open(file.path, file.flags, 0, file.fd, file.fd).position = file.position;
            }
            HEAP32[(state.asyncifyData + REWIND_ID) >> 2] = rewindId;
            Asyncify.currData = state.asyncifyData;
        };
    },
});
