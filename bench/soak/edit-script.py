#!/usr/bin/env python3
"""Saves the bundled demo's script as a text editor does, for the soaks:
reads it as it is now (with whatever the sync editor saved into it), makes
one change, writes a new file beside it and renames that over the old one.

    edit-script.py SCRIPT STEP

Even steps rename one effect of a rotation, with the timeline entries and
tracks that name it (the old effect is released and a new one made: this is
what wears on the kernel's effect places); odd steps give one parameter a
new value inside its range (the effect is kept and gets the value). STEP
also seeds the new value, so a run is the same each time. Prints what it did.
"""
import os
import random
import re
import sys

# Effects renamed in turn: a mesh, a dynamic texture with a track, a shader
# effect of fx/fx.dll, a particle system and a text.
RENAMED = ["knot", "plasma", "rings", "sparks", "caption"]
# (effect, parameter, lowest, highest) of the values changed in turn.
CHANGED = [("trails", "amount", 0.6, 0.95), ("plasma", "speed", -2, 2), ("emblem", "spin", -60, 60),
           ("tunnel", "twist", 0, 0.5), ("fountain", "rate", 100, 500)]


def current_name(text, base):
    """The effect's name now: the base, or the base and the step that last renamed it."""
    found = re.search(r'<effect [^>]*name="(%s\d*)"' % re.escape(base), text)
    if not found:
        sys.exit(f"edit-script: no effect named {base}... in the script")
    return found.group(1)


def rename(text, step):
    base = RENAMED[(step // 2) % len(RENAMED)]
    old = current_name(text, base)
    new = f"{base}{step}"
    text = re.sub(r'\b(name|effect)="%s"' % re.escape(old), rf'\1="{new}"', text)
    return text, f"renamed {old} to {new}"


def change(text, step):
    base, parameter, lowest, highest = CHANGED[(step // 2) % len(CHANGED)]
    name = current_name(text, base)
    element = re.search(r'<effect [^>]*name="%s".*?</effect>' % re.escape(name), text, re.S)
    value = f"{random.Random(step).uniform(lowest, highest):.3g}"
    setting = re.compile(r'(<param name="%s" value=")[^"]*(")' % re.escape(parameter))
    body = element.group(0)
    if setting.search(body):
        body = setting.sub(rf"\g<1>{value}\g<2>", body, count=1)
    else:
        body = body.replace("</effect>", f'  <param name="{parameter}" value="{value}"/>\n  </effect>')
    return text[:element.start()] + body + text[element.end():], f"set {name} {parameter} to {value}"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: edit-script.py SCRIPT STEP")
    path, step = sys.argv[1], int(sys.argv[2])
    with open(path, encoding="utf-8") as script:
        text = script.read()
    text, done = (rename if step % 2 == 0 else change)(text, step)
    saved = os.path.join(os.path.dirname(os.path.abspath(path)), "." + os.path.basename(path) + ".saving")
    with open(saved, "w", encoding="utf-8") as out:
        out.write(text)
        out.flush()
        os.fsync(out.fileno())
    os.replace(saved, path)
    print(done)


if __name__ == "__main__":
    main()
