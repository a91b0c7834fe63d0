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
  are the module's;
- every chord shape of its chord table, held on the plug-in, gives the chord's root and the
  scale the table gives for it, and the manual counts the shapes the table lists;
- its examples of the monitor's Param line ("P043:Latch = 1 / 64") name the parameter's id
  and title, the value stored for the text it gives, and that value's place on 0..127 in
  the parameter's range; the stored numbers it gives for texts are the plug-in's;
- the menu texts it names are texts of the module.
"""
import math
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

# The text the value of each Param line example of the manual stands for.
PARAM_LINE_TEXTS = {"Latch": "On", "KeySelect_01": "k5", "Gate": "90 %"}

# The stored numbers the manual gives for texts: parameter title, number, the plug-in's text.
# Program sequence slots belong to a chain: chain 1 is chosen first.
STORED_NUMBERS = [
    ("Latch", 0, "Off"), ("Latch", 1, "On"),
    ("Arp Mode", 0, "off"), ("Arp Mode", 1, "on"), ("Arp Mode", 2, "thru"),
    ("MIDI In Channel", -1, "all"), ("MIDI In Channel", 0, "1"),
    ("Cur_Chain", -1, "---"), ("Cur_Chain", 0, "1"),
    ("ChainProg_01", -1, "-"), ("ChainProg_01", 9, "10"),
    ("Fixed key", 60, "C3"),
    ("KeySelect_01", -1, "Fix"), ("KeySelect_01", 0, "Rt"), ("KeySelect_01", 1, "k1"),
    ("KeySelect_01", 5, "k5"),
]

# Menu texts as the editor shows them, which the manual must name (in quotes or a table).
MENU_TEXTS = ["Open Manual (pdf)", "English (EN)", "Deutsch (DE)", "Russian (RU)", "Make a Donation",
              "Developer's website", "Debug info", "1: GATE / STEP", "2: CHANNEL / STEP"]

PITCH_CLASSES = {"C": 0, "C#": 1, "Db": 1, "D": 2, "D#": 3, "Eb": 3, "E": 4, "F": 5, "F#": 6, "Gb": 6, "G": 7,
                 "G#": 8, "Ab": 8, "A": 9, "A#": 10, "Bb": 10, "B": 11}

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


def chapter(md, title):
    """The text of the chapter "# title", up to the next chapter."""
    found = re.search(r"^# " + re.escape(title) + r"\n(.*?)(?=^# |\Z)", md, re.M | re.S)
    return found.group(1) if found else ""


def play_script(check, bundle, env, lines):
    """What the bundle sends and prints for a script of the core's driver."""
    with tempfile.NamedTemporaryFile("w", suffix=".nbs", delete=False) as f:
        f.write("\n".join(lines) + "\n")
    try:
        done = subprocess.run([check, "--script", f.name, bundle], env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True, timeout=120)
    finally:
        os.unlink(f.name)
    return done.stdout


def value_texts(check, bundle, env, index, values, before=()):
    """The plug-in's text of each value of parameter index, each set in a block of its own
    after the settings before."""
    lines = [f"at {b} param {i} {v}" for b, (i, v) in enumerate(before)]
    lines += [f"at {len(before) + k} param {index} {v}" for k, v in enumerate(values)]
    out = play_script(check, bundle, env, lines)
    texts = dict(re.findall(r"^(\d+) param [^=]* = (.*)$", out, re.M))
    return [texts.get(str(len(before) + k)) for k in range(len(values))]


def stored_range(check, bundle, env, index, around):
    """(min, max) of parameter index: the values past its ends read as its ends."""
    values = list(range(around - 140, around + 141))
    texts = value_texts(check, bundle, env, index, values)
    low = next(values[k] for k in range(len(values) - 1) if texts[k] != texts[k + 1])
    high = next(values[k] for k in range(len(values) - 1, 0, -1) if texts[k] != texts[k - 1])
    return low, high


def check_param_line(md, check, bundle, env, ids):
    examples = re.findall(r'"P(\d{3}):(\S+) = (-?\d+) / (\d+)"', md)
    if not examples:
        fail("the manual gives no example of the monitor's Param line")
    for number, name, stored, shown in set(examples):
        where = f"the Param line \"P{number}:{name} = {stored} / {shown}\""
        index, stored, shown = int(number), int(stored), int(shown)
        if ids.get(name) != index:
            titled = [t for t, i in ids.items() if i == index]
            fail(f"{where}: the plug-in's parameter {index} is titled {titled}")
            continue
        text = value_texts(check, bundle, env, index, [stored])[0]
        if name not in PARAM_LINE_TEXTS:
            fail(f"{where}: not in the test's table of Param line examples")
        elif text != PARAM_LINE_TEXTS[name]:
            fail(f"{where}: {stored} is \"{text}\" in the plug-in, the example stands for "
                 f"\"{PARAM_LINE_TEXTS[name]}\"")
        low, high = stored_range(check, bundle, env, index, stored)
        place = math.ceil((stored - low) * 127 / (high - low + 1))
        if not low <= stored <= high:
            fail(f"{where}: {stored} lies outside the parameter's {low}..{high}")
        elif place != shown:
            fail(f"{where}: {stored} of {low}..{high} reads {place} on the line")
    for name, stored, text in STORED_NUMBERS:
        before = [(ids.get("Cur_Chain"), 0)] if name.startswith("ChainProg_") else []
        got = value_texts(check, bundle, env, ids.get(name), [stored], before)[0]
        if got != text:
            fail(f"the stored number {stored} of \"{name}\" is \"{got}\" in the plug-in, \"{text}\" expected")
    print(f"{len(set(examples))} Param line examples and {len(STORED_NUMBERS)} stored numbers checked")


def pitch_classes(names):
    return [PITCH_CLASSES[n] for n in names.split()]


def played_scale(check, bundle, env, keys):
    """The notes seven steps play from the root of the chord the keys make, a scale step
    each, under both force to scale settings "detect from chord"."""
    # Seven sixteenths, gate 50 %, order by pitch, no transposition, force to scale: key and
    # scale "detect from chord", mode "all keys", the wrap and output ranges open.
    lines = ["blocks 100", "param 40 7", "param 42 4", "param 41 50", "param 49 0", "param 51 0", "param 53 0",
             "param 57 1", "param 58 1", "param 59 0", "param 63 0", "param 64 127", "param 47 0", "param 48 127"]
    for s in range(7):  # Rt, scale step s, no octave, Nrm, velocity, no gate change
        lines += [f"param {320 + s} 0", f"param {128 + s} {s}", f"param {192 + s} 0", f"param {256 + s} 1",
                  f"param {384 + s} 96", f"param {448 + s} 0"]
    lines += [f"at 0 note {k} 100" for k in keys] + ["at 0 play"]
    out = play_script(check, bundle, env, lines)
    return [int(n) for n in re.findall(r"note-on \d+ (\d+)", out)][:7]


def voiced(names):
    """The notes of key names from the first one up, each above the one before."""
    keys = []
    for pc in pitch_classes(names):
        keys.append(48 + pc if not keys else keys[-1] + 1 + (pc - keys[-1] - 1) % 12)
    return keys


def check_chords(md, check, bundle, env):
    rows = [(cells, number) for header, cells, number in table_rows(md) if header[0] == "Chord (on C)"]
    scales = {cells[0][2:]: sorted(set(pitch_classes(cells[2]))) for cells, _ in rows}
    # The inversions the manual names after another shape: 'Eb G Bb C is "Eb 6th"'.
    renamed = {keys: (PITCH_CLASSES[root], name) for keys, root, name in
               re.findall(r'((?:[A-G][b#]? )+[A-G][b#]?) is "([A-G][b#]?) ([^"]+)"', md)}

    def check_voicing(where, names, root, chord):
        notes = played_scale(check, bundle, env, voiced(names))
        wanted = sorted(set((pc + root) % 12 for pc in scales.get(chord, [])))
        if len(notes) != 7:
            fail(f"{where}: the plug-in played {notes}")
        elif notes[0] % 12 != root or sorted(set(n % 12 for n in notes)) != wanted:
            fail(f"{where}: the plug-in's root and scale are {[n % 12 for n in notes]}, the manual's "
                 f"{root} and {wanted}")

    shapes = 0
    for cells, number in rows:
        for shape in cells[1].split(";"):
            names, lowest = trailing_group(shape.strip())
            shapes += 1
            check_voicing(f"line {number}, {cells[0]} as {names}", names, 0, cells[0][2:])
            if lowest != "any inversion":
                continue
            keys = names.split()
            for r in range(1, len(keys)):
                inversion = " ".join(keys[r:] + keys[:r])
                root, chord = renamed.get(inversion, (0, cells[0][2:]))
                check_voicing(f"line {number}, {cells[0]} as {inversion}", inversion, root, chord)
    counted = set(int(n) for n in re.findall(r"(\d+) (?:chord )?shapes", md))
    print(f"{shapes} chord shapes in the table, {len(renamed)} inversions named after another; "
          f"the manual counts {sorted(counted)}")
    if counted != {shapes}:
        fail(f"the manual counts {sorted(counted)} chord shapes, its table lists {shapes}")


def check_menu_texts(md, module):
    with open(module, "rb") as f:
        data = f.read()

    def in_module(text):
        raw = text.encode("latin-1")
        return raw + b"\0" in data or raw + b" \0" in data

    menu = chapter(md, "The main menu")
    named = set(re.findall(r'"([^"]+)"', md))
    for text in MENU_TEXTS:
        if text not in named and text not in menu:
            fail(f"the manual does not name the menu text \"{text}\"")
        if not in_module(text):
            fail(f"the menu text \"{text}\" is not in the module")
    items = 0
    for header, cells, number in table_rows(md):
        if header[0] != "Item":
            continue
        for item in cells[0].split(", "):
            items += 1
            if not in_module(item.replace("\\*", "*")):
                fail(f"line {number}: the menu item \"{item}\" is not in the module")
    print(f"{len(MENU_TEXTS)} menu texts and {items} menu items looked up in the module")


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

    ids = {title: int(i) for i, title in re.findall(r'^param (\d+) "([^"]*)"', out, re.M)}
    check_param_line(md, check, bundle, env, ids)
    check_chords(md, check, bundle, env)
    module = re.search(r"^module: (.*)$", out, re.M)
    if module:
        check_menu_texts(md, module.group(1))
    else:
        fail("vst3-check named no module")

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
