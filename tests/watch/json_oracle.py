#!/usr/bin/env python3
"""python3's json module as the reference for the pattern file's dialect.

  json_oracle.py redump IN OUT        each line of IN: json.loads, then
                                      json.dumps(ensure_ascii=False), one per line
  json_oracle.py generate SEED N OUT  N random documents (seeded), one per line
"""
import json
import random
import struct
import sys


def read_lines(path):
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    # Split on line feeds only: str.splitlines() would also split inside texts at
    # U+2028, U+0085 and the other characters it counts as line ends.
    return text.split("\n")[:-1] if text.endswith("\n") else text.split("\n")


def write_lines(path, lines):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("".join(line + "\n" for line in lines))


CHARS = (
    [chr(c) for c in range(0x20)]
    + list('"\\/\x7f abcXYZ019.:-')
    + ["\u00e9", "\u0085", "\u2028", "\u2029", "\ufeff", "\uffff", "\ud55c", "\uad6d", "\U0001f600", "\U0010ffff"]
)


def text(rng):
    return "".join(rng.choice(CHARS) for _ in range(rng.randrange(0, 12)))


def real(rng):
    pick = rng.randrange(6)
    if pick == 0:
        return struct.unpack("<d", struct.pack("<Q", rng.getrandbits(64)))[0]
    if pick == 1:
        return rng.choice([0.0, -0.0, 1e16, 1e-05, 0.0001, 9999999999999998.0, 5e-324,
                           1.7976931348623157e308, 2.2250738585072014e-308, float("nan"),
                           float("inf"), float("-inf"), 0.1, 1e22, 123456789012345680.0])
    if pick == 2:
        return rng.uniform(-1e6, 1e6)
    if pick == 3:
        return round(rng.uniform(0, 100), rng.randrange(0, 4))
    return rng.uniform(0, 1) * 10.0 ** rng.randrange(-30, 30)


def value(rng, depth):
    pick = rng.randrange(9 if depth < 4 else 6)
    if pick == 0:
        return rng.choice([None, True, False])
    if pick == 1:
        return rng.choice([0, -1, 2**63 - 1, -2**63, 2**63, -2**63 - 1, 10**30, -(10**40)]) if rng.random() < 0.3 else rng.randrange(-10**6, 10**6)
    if pick in (2, 3):
        return real(rng)
    if pick in (4, 5):
        return text(rng)
    if pick == 6:
        return [value(rng, depth + 1) for _ in range(rng.randrange(0, 5))]
    return {text(rng): value(rng, depth + 1) for _ in range(rng.randrange(0, 5))}


def main():
    mode = sys.argv[1]
    if mode == "redump":
        write_lines(sys.argv[3], [json.dumps(json.loads(line), ensure_ascii=False)
                                  for line in read_lines(sys.argv[2])])
    elif mode == "generate":
        rng = random.Random(int(sys.argv[2]))
        write_lines(sys.argv[4], [json.dumps(value(rng, 0), ensure_ascii=False)
                                  for _ in range(int(sys.argv[3]))])
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
