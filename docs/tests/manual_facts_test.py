#!/usr/bin/env python3
"""manual_facts_test.py VST3_CHECK BUNDLE MANUAL_MD MANUAL_FILE

Checks the manual's facts against the built plug-in, as vst3-check loads it:
- the version the manual names is the class version the module reports, and the manual's
  own file name is the one the build puts beside the module;
- every "N characters" of the manual is the number of characters the program name field
  takes when typed into past its end (the editor on an X display);
- the default every table gives ("Values (default)") is the plug-in's: the text of the host
  parameter's default, every step of a lane alike, or the settings file a fresh plug-in
  writes;
- the number of host parameters it gives, and every parameter its table of them names,
  are the module's.
"""
import os
import re
import subprocess
import sys
import tempfile

# The control a table row names, and where its default lives in the plug-in: host parameter
# titles (one per "and" of the default; "Name_*" for all 64 steps of a lane), a settings
# key (the default's place in the row's list of values), or None with the reason.
ROWS = {
    "arp mode (B)": ["Arp Mode"],
    "midi in ch. (B)": ["MIDI In Channel"],
    "midi out ch. (B)": ["MIDI Out Channel"],
    "input range filter, low and high (B)": ["Input range (low)", "Input range (high)"],
    "input range mode (B)": ["Input range mode"],
    "order algorithm (P)": ["Order algorithm"],
    "input range (wrap), low and high (B)": ["Input range wrap (low)", "Input range wrap (high)"],
    "missing keys substitution (P)": ["Missing key subst."],
    "missing keys transpose (P)": ["Missing key octave"],
    "in quantize (B)": ["Input quantize"],
    "rotate keys (P)": ["Rotate input keys"],
    "arp. latch (B)": ["Latch"],
    "steps (P)": ["Steps"],
    "sync (P)": ["Sync"],
    "gate time (P)": ["Gate"],
    "swing (P)": ["Swing"],
    "restart on (B)": ["Restart On"],
    "fixed key (P)": ["Fixed key"],
    "output note velocity (B)": ["Output velo mode"],
    "force to scale: root key (P)": ["Force scale: key"],
    "force to scale: scale (P)": ["Force scale: scale"],
    "force to scale: mode (P)": ["Force scale: mode"],
    "transp. oct (P)": ["Master transpose oct"],
    "transpose": ["Master transpose semi"],
    "rand. velo (P)": ["Randomize velocity"],
    "rand. gate (P)": ["Randomize gate per step"],
    "rand. start (P)": ["Randomize start time"],
    "output range (wrap), low and high (B)": ["Output range wrap (low)", "Output range wrap (high)"],
    "num. of chains (B)": ["Num. chains"],
    "chain quantize (B)": ["Chain quantize"],
    "send bank message (B)": ["Send bank msg"],
    "restart chain on switch": ["Chain restart on sw."],
    "color scheme (S)": "skin_index",
    "size / scaling (S)": "gui_size",
    "octave numbering (S)": "octave_numbering",
    "dummy audio outs / VST2 (S)": "dummy_audio_outs_vst2",
    "dummy audio outs / VST3 (S)": "dummy_audio_outs_vst3",
    "prog.change msg (B)": ["Prog.chng msg"],
    "pitch bend msg (B)": ["Flt: PBend msg"],
    "mod wheel msg (B)": ["Flt: MWheel msg"],
    "aftertouch msg (B)": ["Flt: ATouch msg"],
    "sustain msg (B)": ["Flt: Sustain msg"],
    "sustain polarity (B)": ["Sustain polarity"],
    "other CC msg (B)": ["Flt: Other CC msg"],
    "velocity scale (B)": ["Fine velocity adj."],
    "scale step range (B)": ["Semitone range"],
    "VELOCITY": ["Velocity_*"],
    "GATE TIME, mode 1": ["GateStep_*"],
    "CHANNEL (the gate lane in mode 2)": None,  # the GateStep_ parameters hold it; no default of its own
    "STEP TYPE": ["StepType_*"],
    "KEY SELECT": ["KeySelect_*"],
    "OCTAVE": ["Octave_*"],
    "SCALE STEP": ["ScaleStep_*"],
    "current chain (B)": ["Cur_Chain"],
    "next chain (C)": ["Next_Chain"],
    "program sequence (C)": ["ChainProg_01", "ChainProg_08"],
    "patch num (C)": ["SendPatchNum"],
    "bank num (C)": ["SendBankNum"],
    "volume (C)": ["SendVolume"],
}

# The program name field at GUI size 0, and more characters than any name holds.
NAME_FIELD = (869, 33)
TYPED = "abcdefghij" * 6

failures = []


def fail(what):
    failures.append(what)
    print("FAILED: " + what)


def run(args, env):
    done = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
    return done.returncode, done.stdout


def table_rows(md):
    """(header cells, row cells, line number) of every markdown table row."""
    header = None
    for number, line in enumerate(md.split("\n"), 1):
        if not line.startswith("|"):
            header = None
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if header is None:
            header = cells
        elif not set(line) <= set("|- "):
            yield header, cells, number


def trailing_group(text):
    """"a, b (b)" -> ("a, b", "b"); the last balanced parenthesised group at the end."""
    if not text.endswith(")"):
        return text, None
    depth = 0
    for i in range(len(text) - 1, -1, -1):
        depth += {")": 1, "(": -1}.get(text[i], 0)
        if depth == 0:
            return text[:i].rstrip(), text[i + 1:-1]
    return text, None


def check_defaults(md, params, settings):
    titles = {}
    for title, default in params:
        titles.setdefault(title, default)
    seen = set()
    for header, cells, number in table_rows(md):
        if len(header) < 2 or "(default)" not in header[1] or len(cells) < 2:
            continue
        caption, values = cells[0], cells[1]
        if not values:
            continue
        where = f"line {number}, \"{caption}\""
        values, default = trailing_group(values)
        if default is None:
            fail(f"{where}: gives no default")
            continue
        if caption not in ROWS:
            fail(f"{where}: not in the test's table of controls")
            continue
        seen.add(caption)
        target = ROWS[caption]
        if target is None:
            continue
        if isinstance(target, str):
            listed = [v.strip() for v in values.split(";" if ";" in values else ",")]
            expected = settings.get(target)
            if default not in listed:
                fail(f"{where}: the default \"{default}\" is not one of its values")
            elif expected is None or listed.index(default) != int(expected):
                fail(f"{where}: the default \"{default}\" is value {listed.index(default)}, "
                     f"the settings file of a new plug-in has {target}={expected}")
            continue
        wanted = [d.strip() for d in default.split(" and ")] if len(target) > 1 else [default]
        if len(wanted) == 1 and len(target) > 1:
            wanted *= len(target)
        for title, text in zip(target, wanted):
            text = re.sub(r" %$", "", text)  # the host texts carry no unit
            names = [t for t in titles if t.startswith(title[:-1])] if title.endswith("*") else [title]
            if title.endswith("*") and len(names) != 64:
                fail(f"{where}: {len(names)} steps named {title}, 64 expected")
            for name in names:
                if name not in titles:
                    fail(f"{where}: the plug-in has no parameter \"{name}\"")
                elif titles[name] != text:
                    fail(f"{where}: the manual's default is \"{text}\", \"{name}\" defaults to \"{titles[name]}\"")
    for caption in sorted(set(ROWS) - seen):
        fail(f"no table of the manual gives the default of \"{caption}\"")


def skin_names(bundle):
    folder = None
    for root, dirs, _ in os.walk(bundle):
        if "skins" in dirs:
            folder = os.path.join(root, "skins")
    names = []
    for name in sorted(os.listdir(folder)) if folder else []:
        if name.endswith(".ini"):
            with open(os.path.join(folder, name), encoding="latin-1") as f:
                names += re.findall(r"^\[(.+)\]\s*$", f.read(), re.M)
    return names


def main():
    check, bundle, manual, manual_file = sys.argv[1:5]
    with open(manual, encoding="utf-8") as f:
        md = f.read()
    config = tempfile.mkdtemp(prefix="manual-facts-")
    env = dict(os.environ, XDG_CONFIG_HOME=config)

    code, out = run([check, "--params", bundle], env)
    if code != 0:
        fail(f"vst3-check --params answered {code}:\n{out}")
    versions = re.findall(r'version "([^"]+)"', out)
    params = re.findall(r'^param \d+ "([^"]*)" default "([^"]*)"', out, re.M)
    titles = re.findall(r'^param \d+ "([^"]*)"', out, re.M)
    print(f"module version {versions}, {len(titles)} parameters, {len(params)} with a default text")

    # The host parameters: how many, and the ones the manual names.
    counts = re.findall(r"The host sees (\d+) parameters", md)
    if not counts or any(int(n) != len(titles) for n in counts):
        fail(f"the manual counts {counts} host parameters, the module registers {len(titles)}")
    for header, cells, number in table_rows(md):
        if header[0] != "Parameter":
            continue
        for name in re.split(r", | … ", cells[0]):
            if name not in titles:
                fail(f"line {number}: the manual names the host parameter \"{name}\", the module has none")

    # Versions and the manual's file name.
    named = set(re.findall(r"[Vv]ersion (\d+\.\d+\.\d+)", md)) | set(re.findall(r'"v(\d+\.\d+\.\d+)"', md))
    if not versions or named != {versions[0]}:
        fail(f"the manual names the versions {sorted(named)}, the module reports {versions}")
    files = set(re.findall(r"Nimbrel_Manual_v\w+?_EN\.pdf", md))
    if files != {manual_file}:
        fail(f"the manual names its file {sorted(files)}, the build makes {manual_file}")
    edition = re.search(r"_v(\d+)_EN", manual_file).group(1)
    if f'"v{edition}"' not in md:
        fail(f"the manual does not say what \"v{edition}\" of its file name is")

    # The settings a new plug-in writes, and the skins beside it.
    settings = {}
    for root, _, names in os.walk(config):
        for name in names:
            with open(os.path.join(root, name), encoding="latin-1") as f:
                settings.update(re.findall(r"^(\w+)=(.*)$", f.read(), re.M))
    schemes = ["default (nimb)"] + skin_names(bundle)
    for header, cells, number in table_rows(md):
        if cells and cells[0] == "color scheme (S)":
            listed = [v.strip() for v in trailing_group(cells[1])[0].split(",")]
            if listed != schemes:
                fail(f"line {number}: the manual lists the schemes {listed}, the bundle holds {schemes}")

    check_defaults(md, params, settings)

    # The name field, typed into past its end (skipped without an X display).
    skipped = not os.environ.get("DISPLAY")
    if not skipped:
        script = f"click {NAME_FIELD[0]} {NAME_FIELD[1]}; wait 200; type {TYPED}; key Return; wait 200"
        code, out = run([check, "--editor", "--gui-size", "0", "--input", script, "--program-name", "0", bundle], env)
        typed = re.search(r'^editor: program 0 name "([^"]*)"', out, re.M)
        if "editor: FAILED: no X display" in out:
            skipped = True
        elif code != 0 or not typed:
            fail(f"the editor check answered {code} with no program name:\n{out}")
        else:
            taken = len(typed.group(1))
            if not TYPED.startswith(typed.group(1)) or taken >= len(TYPED):
                fail(f"typing {len(TYPED)} characters into the name field gave \"{typed.group(1)}\"")
            lengths = set(int(n) for n in re.findall(r"(\d+) characters", md))
            print(f"the name field takes {taken} characters; the manual says {sorted(lengths)}")
            if lengths != {taken}:
                fail(f"the manual gives names {sorted(lengths)} characters, the field takes {taken}")

    if skipped:
        print("skipped (no X display): the characters the name field takes")
    print(f"{len(failures)} failures")
    # 77: skipped, as ctest is told in docs/CMakeLists.txt.
    return 1 if failures else 77 if skipped else 0


if __name__ == "__main__":
    sys.exit(main())
