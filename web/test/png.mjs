// Reads the 8-bit RGB and RGBA PNG files that the native program writes
// (libpng, any row filter) and the page downloads, for comparing pictures.
import { inflateSync } from "node:zlib";

// {width, height, rgb: Buffer of width * height * 3}
export function decodePng(file) {
    if (file.readUInt32BE(0) !== 0x89504e47) throw new Error("not a PNG file");
    let width = 0, height = 0, channels = 0;
    const data = [];
    for (let at = 8; at < file.length;) {
        const length = file.readUInt32BE(at);
        const type = file.toString("latin1", at + 4, at + 8);
        const body = file.subarray(at + 8, at + 8 + length);
        if (type === "IHDR") {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) {
                throw new Error(`unsupported PNG: depth ${body[8]}, colour type ${body[9]}, interlace ${body[12]}`);
            }
            channels = body[9] === 2 ? 3 : 4;
        } else if (type === "IDAT") {
            data.push(body);
        }
        at += 12 + length;
    }
    const raw = inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const pixels = Buffer.alloc(height * stride);
    for (let y = 0; y < height; y++) {
        const filter = raw[y * (stride + 1)];
        const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        const out = pixels.subarray(y * stride, (y + 1) * stride);
        const up = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
        for (let x = 0; x < stride; x++) {
            const left = x >= channels ? out[x - channels] : 0;
            const upLeft = x >= channels ? up[x - channels] : 0;
            let predictor = 0;
            if (filter === 1) predictor = left;
            else if (filter === 2) predictor = up[x];
            else if (filter === 3) predictor = (left + up[x]) >> 1;
            else if (filter === 4) {
                const p = left + up[x] - upLeft;
                const pa = Math.abs(p - left), pb = Math.abs(p - up[x]), pc = Math.abs(p - upLeft);
                predictor = pa <= pb && pa <= pc ? left : pb <= pc ? up[x] : upLeft;
            }
            out[x] = (row[x] + predictor) & 0xff;
        }
    }
    if (channels === 3) return { width, height, rgb: pixels };
    const rgb = Buffer.alloc(width * height * 3);
    for (let i = 0, o = 0; i < pixels.length; i += 4) {
        rgb[o++] = pixels[i];
        rgb[o++] = pixels[i + 1];
        rgb[o++] = pixels[i + 2];
    }
    return { width, height, rgb };
}

// FNV-1a (64 bits) of RGB bytes, as hex: the page's hash of its picture.
export function rgbHash(rgb) {
    let hash = 0xcbf29ce484222325n;
    for (const byte of rgb) hash = ((hash ^ BigInt(byte)) * 0x100000001b3n) & 0xffffffffffffffffn;
    return hash.toString(16).padStart(16, "0");
}
