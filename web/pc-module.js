// Makes an instance of our PC's module (meridovante-pc.js, .wasm, and the
// data folder packed as meridovante-pc.data.gz) for the page and for its
// look-ahead. The data package travels gzipped, whatever the server does,
// and the browser unpacks it.
//   createPc(moduleUrl, version, settings): the module, ready for callMain
// moduleUrl: absolute URL of meridovante-pc.js; version: the site's ?v=
// query; settings: the module's own (page, print, printErr).

async function fetchData(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`the data folder did not load (${response.status})`);
    const unpacked = response.body.pipeThrough(new DecompressionStream("gzip"));
    return new Response(unpacked).arrayBuffer();
}

export async function createPc(moduleUrl, version, settings) {
    const at = (name) => new URL(`${name}${version}`, moduleUrl).href;
    const [{ default: createModule }, data] = await Promise.all([
        import(`${moduleUrl}${version}`),
        fetchData(at("meridovante-pc.data.gz")),
    ]);
    return createModule({
        ...settings,
        locateFile: (path) => at(path),
        getPreloadedPackage: () => data,
    });
}
