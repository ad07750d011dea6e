#!/usr/bin/env python3
"""Rewrites the scale points of choice parameters in an LV2 bundle's dsp.ttl to plain values.

JUCE 7.0.5 writes each choice's rdf:value as a normalised 0..1 value while the parameter's
lv2:minimum / lv2:maximum are plain (0..N-1), so hosts label the choices wrongly ("x10" shown at 0.5
of a 0..2 range). Each enumeration's values become min + v * (max - min), rounded to whole indices.
Running it twice changes nothing.
"""
import re
import sys


def fix_block(block: str) -> str:
    if "lv2:enumeration" not in block or "lv2:scalePoint" not in block:
        return block
    lo = re.search(r"lv2:minimum\s+(-?[\d.eE+-]+)", block)
    hi = re.search(r"lv2:maximum\s+(-?[\d.eE+-]+)", block)
    if not lo or not hi:
        return block
    lo, hi = float(lo.group(1)), float(hi.group(1))
    values = [float(v) for v in re.findall(r"rdf:value\s+(-?[\d.eE+-]+)", block)]
    if hi - lo <= 1.0 or not values or max(values) > 1.0 or min(values) < 0.0:
        return block  # already plain, or a switch where both forms agree

    def plain(match):
        return "rdf:value %d" % round(lo + float(match.group(1)) * (hi - lo))

    return re.sub(r"rdf:value\s+(-?[\d.eE+-]+)", plain, block)


def main(path: str) -> int:
    with open(path, encoding="utf-8") as f:
        text = f.read()
    # Parameter descriptions are separated by blank lines.
    fixed = "\n\n".join(fix_block(b) for b in text.split("\n\n"))
    if fixed != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(fixed)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
