"""The scene's WAV clips as MP3 for the page, through Debian's lame.

An MP3 does not start where its sound starts: the encoder puts a lead of its own in front
(its delay, plus the decoder's), and pads the end to a whole frame. Some browsers cut both away
when they decode, using the encoder's tag in the first frame; others keep them. So each clip is
encoded with a little of its own end before it and of its own start after it (as it sounds when
it loops, which a music loop does), and the table says where the clip itself lies: `start` and
`length` in samples of the decoded sound once the lead is cut, `samples` all that was encoded,
and `lead`, the samples a decoder that keeps the lead puts in front. A loop played over exactly
that stretch has no gap and no click at its seam.
"""
import os
import subprocess
import tempfile
import wave

TABLE = "sounds.json"
# One frame's worth of the clip on each side (two granules at 22.05 kHz and below): enough
# for the encoder's overlapping windows to see the seam as it sounds.
CONTEXT = 1152
# The filterbank's own delay in every MP3 decoder, on top of the encoder's.
DECODER_DELAY = 529
# Variable bit rate: small, and its first frame is large enough to carry the encoder's tag
# (a 48 kbit/s constant-rate frame at 22.05 kHz is not).
QUALITY = "5"


def encode(wav_path, mp3_path):
    try:
        with wave.open(wav_path, "rb") as w:
            channels, width, rate, frames = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
            pcm = w.readframes(frames)
    except (wave.Error, EOFError) as e:
        raise SystemExit(f"stage-scene: {wav_path} is not a WAV sound the page can use: {e}")
    if width != 2 or channels not in (1, 2) or frames == 0:
        raise SystemExit(f"stage-scene: {wav_path}: 16-bit mono or stereo samples expected, "
                         f"found {8 * width}-bit, {channels} channel(s), {frames} samples")
    step = channels * width

    def around(first, count):  # `count` samples from `first` on, the clip taken as a loop
        return b"".join(pcm[((first + i) % frames) * step:((first + i) % frames + 1) * step] for i in range(count))

    padded = around(frames - CONTEXT, CONTEXT) + pcm + around(0, CONTEXT)
    with tempfile.TemporaryDirectory() as scratch:
        looped = os.path.join(scratch, "looped.wav")
        with wave.open(looped, "wb") as w:
            w.setnchannels(channels)
            w.setsampwidth(width)
            w.setframerate(rate)
            w.writeframes(padded)
        command = ["lame", "--quiet", "-m", "m" if channels == 1 else "j", "-V", QUALITY, looped, mp3_path]
        try:
            subprocess.run(command, check=True)
        except FileNotFoundError:
            raise SystemExit("stage-scene: lame is not installed (Debian package lame)")
        except subprocess.CalledProcessError as e:
            raise SystemExit(f"stage-scene: lame could not encode {wav_path} (exit {e.returncode})")
    with open(mp3_path, "rb") as f:
        delay = encoder_delay(f.read(4096), mp3_path)
    return {"rate": rate, "start": CONTEXT, "length": frames, "samples": frames + 2 * CONTEXT,
            "lead": delay + DECODER_DELAY}


def encoder_delay(head, path):
    """The encoder's delay in samples, from the LAME tag of the MP3's first frame."""
    for marker in (b"Info", b"Xing"):
        at = head.find(marker)
        if at >= 0:
            break
    else:
        raise SystemExit(f"stage-scene: {path} has no Info tag in its first frame")
    # The LAME part follows the 120 bytes of the Info part; its delay and padding are two
    # 12-bit numbers 21 bytes into it.
    lame = at + 120
    if head[lame:lame + 4] != b"LAME" or len(head) < lame + 24:
        raise SystemExit(f"stage-scene: {path} has no LAME tag after its Info tag")
    d = head[lame + 21:lame + 24]
    return (d[0] << 4) | (d[1] >> 4)


if __name__ == "__main__":
    import sys
    print(encode(sys.argv[1], sys.argv[2]))
