// The AdLib's samples on the page's audio device: an AudioWorklet at the
// chip's own rate (the page's AudioContext runs at 49,716 Hz), fed by
// messages of 16-bit samples as the PC makes them.
//
// Messages: {samples: Int16Array, index} appended (index: the number of the
// chunk's first sample since the run began); {gain, glide} the level, reached
// in `glide` seconds; {pause} fades out and holds the rest; {resume} fades in
// from there; {cut} fades out what is buffered and drops it.
// It says {played, at, underruns} (the number of the sample that played at
// context time `at`) every tenth of a second.

const FADE_SECONDS = 0.006;
const REPORT_SECONDS = 0.1;

class SoundPlayer extends AudioWorkletProcessor {
    constructor() {
        super();
        this.chunks = [];  // {samples, index}, oldest first
        this.offset = 0;   // samples of chunks[0] already played
        this.gain = 1;     // applied now
        this.target = 1;   // asked for
        this.step = 0;
        this.fade = 1;     // pause and cut fades: 1 playing, 0 silent
        this.fadeTarget = 1;
        this.cutting = false;
        this.paused = false;
        this.playing = false;  // underruns count only once sound has come
        this.starved = false;
        this.underruns = 0;
        this.played = 0;
        this.lastReport = -1;
        this.port.onmessage = ({ data }) => this.receive(data);
    }

    receive(data) {
        if (data.samples) {
            this.chunks.push({ samples: data.samples, index: data.index });
            this.playing = true;
        } else if (data.gain !== undefined) {
            this.target = data.gain;
            const frames = Math.max(1, Math.round((data.glide ?? 0.02) * sampleRate));
            this.step = (this.target - this.gain) / frames;
        } else if (data.pause) {
            this.paused = true;
            this.fadeTarget = 0;
        } else if (data.resume) {
            this.paused = false;
            this.fadeTarget = 1;
        } else if (data.cut) {
            this.cutting = true;
            this.fadeTarget = 0;
            this.playing = false;
        }
    }

    // The next sample, or null when none is buffered.
    next() {
        while (this.chunks.length) {
            const chunk = this.chunks[0];
            if (this.offset < chunk.samples.length) {
                this.played = chunk.index + this.offset + 1;
                return chunk.samples[this.offset++] / 32768;
            }
            this.chunks.shift();
            this.offset = 0;
        }
        return null;
    }

    process(inputs, outputs) {
        const out = outputs[0][0];
        const startsAt = this.played;  // the sample playing at currentTime
        const fadeStep = 1 / (FADE_SECONDS * sampleRate);
        for (let i = 0; i < out.length; i++) {
            if (this.fade !== this.fadeTarget) {
                this.fade = this.fade < this.fadeTarget ? Math.min(this.fadeTarget, this.fade + fadeStep)
                    : Math.max(this.fadeTarget, this.fade - fadeStep);
            } else if (this.cutting) {
                // Faded out: what was buffered goes, and the next sound fades in.
                this.chunks = [];
                this.offset = 0;
                this.cutting = false;
                this.fadeTarget = this.paused ? 0 : 1;
            }
            if (this.gain !== this.target) {
                this.gain += this.step;
                if ((this.step > 0 && this.gain > this.target) || (this.step < 0 && this.gain < this.target)) {
                    this.gain = this.target;
                }
            }
            if (this.paused && this.fade === 0) {
                out[i] = 0;
                continue;
            }
            const sample = this.next();
            if (sample === null) {
                if (this.playing && !this.starved && !this.cutting) this.underruns++;
                this.starved = true;
                out[i] = 0;
                continue;
            }
            this.starved = false;
            out[i] = sample * this.gain * this.fade;
        }
        for (let channel = 1; channel < outputs[0].length; channel++) outputs[0][channel].set(out);
        if (currentTime - this.lastReport >= REPORT_SECONDS) {
            this.lastReport = currentTime;
            this.port.postMessage({ played: startsAt, at: currentTime, underruns: this.underruns });
        }
        return true;
    }
}

registerProcessor("meridovante-sound", SoundPlayer);
