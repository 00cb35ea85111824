// A minimal zip writer: deflated entries, no extra fields, one fixed time
// stamp, so the same files always make the same bytes.
import { deflateRawSync } from "node:zlib";

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) {
        c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    }
    return c >>> 0;
});

function crc32(bytes) {
    let crc = 0xffffffff;
    for (const byte of bytes) {
        crc = CRC_TABLE[(crc ^ byte) & 0xff] ^ (crc >>> 8);
    }
    return (crc ^ 0xffffffff) >>> 0;
}

// 1980-01-01 00:00:00, the earliest time a zip's DOS date can hold.
const DOS_TIME = 0;
const DOS_DATE = (1 << 5) | 1;

// entries: [{ name, data }] with names using "/" and folders ending in "/"
// (data empty); written in the order given.
export function zip(entries) {
    const locals = [];
    const centrals = [];
    let offset = 0;
    for (const { name, data } of entries) {
        const nameBytes = Buffer.from(name, "utf8");
        const folder = name.endsWith("/");
        const packed = folder ? Buffer.alloc(0) : deflateRawSync(data, { level: 9 });
        const method = folder ? 0 : 8;
        const crc = crc32(data);

        // The fields both headers share, from "version needed" to the
        // extra field's length.
        const shared = (header, at) => {
            header.writeUInt16LE(20, at);               // version needed: 2.0
            header.writeUInt16LE(0, at + 2);            // flags
            header.writeUInt16LE(method, at + 4);
            header.writeUInt16LE(DOS_TIME, at + 6);
            header.writeUInt16LE(DOS_DATE, at + 8);
            header.writeUInt32LE(crc, at + 10);
            header.writeUInt32LE(packed.length, at + 14);
            header.writeUInt32LE(data.length, at + 18);
            header.writeUInt16LE(nameBytes.length, at + 22);
            header.writeUInt16LE(0, at + 24);           // extra field length
            return header;
        };

        const local = shared(Buffer.alloc(30), 4);
        local.writeUInt32LE(0x04034b50, 0);
        locals.push(local, nameBytes, packed);

        const central = shared(Buffer.alloc(46), 6);
        central.writeUInt32LE(0x02014b50, 0);
        central.writeUInt16LE(20, 4);                   // made by: DOS, 2.0
        central.writeUInt32LE(folder ? 0x10 : 0, 38);   // DOS attributes: directory
        central.writeUInt32LE(offset, 42);
        centrals.push(central, nameBytes);

        offset += local.length + nameBytes.length + packed.length;
    }
    const directory = Buffer.concat(centrals);
    const end = Buffer.alloc(22);
    end.writeUInt32LE(0x06054b50, 0);
    end.writeUInt16LE(entries.length, 8);
    end.writeUInt16LE(entries.length, 10);
    end.writeUInt32LE(directory.length, 12);
    end.writeUInt32LE(offset, 16);
    return Buffer.concat([...locals, directory, end]);
}
