#!/usr/bin/env python3
"""The built LV2 bundle's description as a host and a validator read it.

usage: check_lv2_description.py BUNDLE FIXER

- lv2_validate (sord_validate against the installed LV2 schemas) finds nothing but the lv2:portProperty
  lines JUCE writes on parameters (lv2:toggled, lv2:enumeration): hosts read those, so they stay.
- lv2info shows the author and no author mail.
- The post-build fixer changes nothing when run again.
"""
import os
import shutil
import subprocess
import sys
import tempfile

PLUGIN_URI = "https://velmora.audio/plugins/corvane"
ALLOWED_PROPERTY = "http://lv2plug.in/ns/lv2core#portProperty"
DESCRIPTION_FILES = ("manifest.ttl", "dsp.ttl", "ui.ttl")


def validator_findings(bundle):
    """Each error or warning of lv2_validate with the lines that follow it, as one list of lines."""
    # Run inside the bundle: lv2_validate passes its arguments on unquoted, so a path with a space in it
    # would be skipped, and a skipped file counts as a finding here.
    run = subprocess.run(["lv2_validate"] + list(DESCRIPTION_FILES), cwd=bundle, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True)
    findings = []
    for line in run.stdout.splitlines():
        if line.startswith("Skipping file") and line.split()[-1] in DESCRIPTION_FILES:
            findings.append([line])
        elif line.startswith(("error:", "warning:")):
            findings.append([line])
        elif findings and line.startswith(" "):
            findings[-1].append(line.strip())
        elif line.startswith("Found "):
            return findings
    return [["lv2_validate printed no summary (exit status %d)" % run.returncode]]


def check_validator(bundle):
    findings = validator_findings(bundle)
    unexpected = [f for f in findings if ALLOWED_PROPERTY not in f]
    for f in unexpected:
        print("lv2_validate: " + " | ".join(f))
    print("lv2_validate: %d findings, %d of them on lv2:portProperty" % (len(findings), len(findings) - len(unexpected)))
    return not unexpected


def check_host_view(bundle):
    with tempfile.TemporaryDirectory() as path:
        os.symlink(os.path.abspath(bundle), os.path.join(path, os.path.basename(bundle.rstrip("/"))))
        run = subprocess.run(["lv2info", PLUGIN_URI], capture_output=True, text=True,
                             env=dict(os.environ, LV2_PATH=path))
    lines = [l.strip() for l in run.stdout.splitlines()]
    author = [l for l in lines if l.startswith("Author:")]
    mail = [l for l in lines if l.startswith("Author Email:")]
    ok = run.returncode == 0 and author == ["Author:            VELMORA"] and not mail
    print("lv2info: %s, %s" % (author[0] if author else "no author", mail[0] if mail else "no author mail"))
    return ok


def check_fixer_is_idempotent(bundle, fixer):
    with tempfile.TemporaryDirectory() as path:
        copy = os.path.join(path, "copy.lv2")
        os.mkdir(copy)
        for f in DESCRIPTION_FILES:
            shutil.copy(os.path.join(bundle, f), copy)
        subprocess.run([sys.executable, fixer, copy], check=True)
        changed = [f for f in DESCRIPTION_FILES
                   if open(os.path.join(bundle, f), "rb").read() != open(os.path.join(copy, f), "rb").read()]
    print("fixer run again: " + ("changed " + ", ".join(changed) if changed else "no change"))
    return not changed


def main():
    bundle, fixer = sys.argv[1], sys.argv[2]
    results = [check_validator(bundle), check_host_view(bundle), check_fixer_is_idempotent(bundle, fixer)]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
