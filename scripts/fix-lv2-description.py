#!/usr/bin/env python3
"""Mends what JUCE 7.0.5 writes into an LV2 bundle's dsp.ttl and ui.ttl. Running it twice changes nothing.

1. Scale points: each choice's rdf:value is written as a normalised 0..1 value while the parameter's
   lv2:minimum / lv2:maximum are plain (0..N-1), so hosts label the choices wrongly ("x10" shown at 0.5
   of a 0..2 range). Each enumeration's values become min + v * (max - min), rounded to whole indices.
2. The host's bypass: the wrapper always declares the lv2:enabled port, which hosts show and drive as the
   plug-in's bypass and which reaches the plug-in's own latency-matched bypass path. Listing the "bypass"
   parameter as well would show the host two Bypass switches, so it is left out of the host parameters
   (its description and the patch:writable / patch:readable entries). The plug-in keeps the parameter for
   its editor and its saved state.
3. Authorship: the wrapper puts doap:maintainer and doap:release on the plug-in, which is not a
   doap:Project, and writes an empty author mail (foaf:mbox <>, which resolves to the address of dsp.ttl
   itself). Both move to a doap:Project that the plug-in names with lv2:project, without the mail; hosts
   read the author through the project as well.
4. The plug-in's state key for host presets (plug:Program, used in manifest.ttl) is declared as a labelled
   property, so the presets' state is described too.
5. ui.ttl lists ui:noUserResize (a feature) as extension data and opts:interface (extension data) as an
   optional feature: each stays only in the list where it belongs.
"""
import os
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


PLUGIN_SUBJECT = "<https://velmora.audio/plugins/corvane>"
PROJECT = "plug:project"
AUTHORSHIP = re.compile(r"\tdoap:(maintainer|release) \[\n(?:\t\t[^\n]*\n)*?\t\] ;\n")


def move_authorship_to_project(block: str) -> str:
    if not block.startswith(PLUGIN_SUBJECT + "\n") or "lv2:project" in block:
        return block
    authorship = [m.group(0) for m in AUTHORSHIP.finditer(block)]
    if not authorship:
        return block
    block = AUTHORSHIP.sub("", block)
    block = block.replace("\ta lv2:Plugin ;\n", "\ta lv2:Plugin ;\n\tlv2:project %s ;\n" % PROJECT, 1)
    name = re.search(r'\tdoap:name ("[^"\n]*") ;', block)
    project = ["", PROJECT, "\ta doap:Project ;"]
    if name:
        project.append("\tdoap:name %s ;" % name.group(1))
    for entry in authorship:
        project.extend(l for l in entry.rstrip("\n").split("\n") if l.strip() != "foaf:mbox <> ;")
    project[-1] = project[-1].rstrip(" ;") + " ."
    return block.rstrip("\n") + "\n" + "\n".join(project) + "\n"


STATE_KEY = """plug:Program
\ta rdf:Property ;
\trdfs:label "Program" ;
\trdfs:comment "The host program a preset recalls, by index." ;
\trdfs:range xsd:int ."""


def fix_dsp(text: str) -> str:
    # Descriptions are separated by blank lines.
    blocks = [b for b in text.split("\n\n") if not is_host_bypass_description(b)]
    blocks = [move_authorship_to_project(drop_host_bypass_entries(fix_block(b))) for b in blocks]
    if not any(b.startswith("plug:Program\n") for b in blocks):
        blocks.insert(len(blocks) - 1, STATE_KEY)
    return "\n\n".join(blocks)


def drop_list_entry(text: str, prop: str, entry: str) -> str:
    """Removes `entry` from the object list of `prop` (one object a line, each ending in "," or ";")."""
    lines = text.split("\n")
    kept, inside = [], False
    for line in lines:
        stripped = line.strip()
        if stripped == prop:
            inside = True
        elif inside and stripped in (entry + " ,", entry + " ;", entry + " ."):
            if stripped[-1] != "," and kept:
                kept[-1] = kept[-1].rstrip().rstrip(",").rstrip() + " " + stripped[-1]
            if stripped[-1] != ",":
                inside = False
            continue
        elif inside and stripped[-1:] in (";", "."):
            inside = False
        kept.append(line)
    return "\n".join(kept)


def fix_ui(text: str) -> str:
    text = drop_list_entry(text, "lv2:extensionData", "ui:noUserResize")
    return drop_list_entry(text, "lv2:optionalFeature", "opts:interface")


def rewrite(path: str, fix) -> None:
    with open(path, encoding="utf-8") as f:
        text = f.read()
    fixed = fix(text)
    if fixed != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(fixed)


def main(bundle: str) -> int:
    rewrite(os.path.join(bundle, "dsp.ttl"), fix_dsp)
    rewrite(os.path.join(bundle, "ui.ttl"), fix_ui)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
