// The look-ahead: a second instance of the page's module, in a Worker. It
// runs the same show as the page's PC from power-on, unpaced, with the same
// sound synthesis and no keys, and at the frame before each effect's first
// it sends the page a copy of its whole state. After the last effect's it
// has nothing more to do and ends.
//   {module: URL of the module's script, version, args: the run's settings,
//    last: the last effect's first frame}
// It sends {snapshot: {first, state}}, {message}, and {done}.

import { createPc } from "./pc-module.js?v=@PAGE_HASH@";

self.onmessage = async ({ data: { module, version, args, last } }) => {
    const page = {
        begin() {},
        retrace(_, wakeUp) { wakeUp(0); },
        snapshot(first, state, wakeUp) {
            self.postMessage({ snapshot: { first, state } }, [state.low.buffer, state.high.buffer]);
            if (first < last) {
                wakeUp(0);
                return;
            }
            self.postMessage({ done: true });
            self.close();
        },
        takeKeys: () => [],
        takeEndRequest: () => false,
        ended() { self.postMessage({ done: true }); },
        message(text) { self.postMessage({ message: text }); },
    };
    const instance = await createPc(module, version, {
        page,
        print: () => {},
        printErr: (text) => self.postMessage({ message: text }),
    });
    instance.callMain(["look-ahead", ...args]);
};
