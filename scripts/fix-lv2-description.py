#!/usr/bin/env python3
"""Mends two things in the dsp.ttl that JUCE 7.0.5 writes for an LV2 bundle. Running it twice changes nothing.

1. Scale points: each choice's rdf:value is written as a normalised 0..1 value while the parameter's
   lv2:minimum / lv2:maximum are plain (0..N-1), so hosts label the choices wrongly ("x10" shown at 0.5
   of a 0..2 range). Each enumeration's values become min + v * (max - min), rounded to whole indices.
2. The host's bypass: the wrapper always declares the lv2:enabled port, which hosts show and drive as the
   plug-in's bypass and which reaches the plug-in's own latency-matched bypass path. Listing the "bypass"
   parameter as well would show the host two Bypass switches, so it is left out of the host parameters
   (its description and the patch:writable / patch:readable entries). The plug-in keeps the parameter for
   its editor and its saved state.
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


HOST_BYPASS_PARAMETER = "plug:bypass"


def is_host_bypass_description(block: str) -> bool:
    return block.strip().startswith(HOST_BYPASS_PARAMETER + "\n")


def drop_host_bypass_entries(block: str) -> str:
    # Entries of the patch:writable / patch:readable lists sit one a line and end in "," or ";".
    lines = block.split("\n")
    kept = []
    for line in lines:
        entry = line.strip()
        if entry in (HOST_BYPASS_PARAMETER + " ,", HOST_BYPASS_PARAMETER + " ;"):
            if entry.endswith(";") and kept:
                kept[-1] = kept[-1].rstrip().rstrip(",").rstrip() + " ;"
            continue
        kept.append(line)
    return "\n".join(kept)


def main(path: str) -> int:
    with open(path, encoding="utf-8") as f:
        text = f.read()
    # Parameter descriptions are separated by blank lines.
    blocks = [b for b in text.split("\n\n") if not is_host_bypass_description(b)]
    fixed = "\n\n".join(drop_host_bypass_entries(fix_block(b)) for b in blocks)
    if fixed != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(fixed)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
