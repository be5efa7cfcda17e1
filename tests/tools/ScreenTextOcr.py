#!/usr/bin/env python3
"""Reads the labels of the road's screens back from their pictures with OCR (Debian's tesseract)
and compares them, word for word, with the texts their layouts name in the sample text tables.

    ScreenTextOcr.py --build BUILD            walks the road (WalkRoad.exe) to the lobby for fresh pictures
    ScreenTextOcr.py --pictures FOLDER        reads FOLDER/play-<picture>.png or .bmp (tools/play's)

A screen is one line of SCREENS: its picture, its layout, the texts the screen writes itself at
run time (a layout's text there is only a placeholder) and, for a popup, the parts it shows. Each
label is cut from the picture inside its control (a check or radio box's mark left out), turned
into dark ink on white by its distance from the label's ground, scaled up four times and read as
one line. A missing OCR package is a setup error (exit 2), not a failed label (exit 1)."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

TOP = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LAYOUTS = os.path.join(TOP, "data", "Res", "Script", "Gui")
TEXTS = os.path.join(TOP, "data", "Res", "Script", "Text")
LANGUAGE = "en"
SCREEN_WIDTH, SCREEN_HEIGHT = 1024, 768


class Screen:
    """groups: the control groups the picture shows (None: every group); hidden: controls the
    screen's code hides at run time; misread: what OCR reads for a label drawn whole that it
    cannot read right (checked exactly all the same, so a broken drawing still fails); runtime:
    the texts (a text table's label, or the text itself) the screen writes into controls."""
    def __init__(self, picture, layout, centred=False, groups=None, hidden=(), misread=None, runtime=None):
        self.picture = picture
        self.layout = layout
        self.centred = centred
        self.groups = groups
        self.hidden = set(hidden)
        self.misread = misread or {}
        self.runtime = runtime or {}

    def shows(self, attributes):
        if attributes.get("Visible", "true").lower() in ("false", "0", "no") or attributes.get("Name") in self.hidden:
            return False
        return self.groups is None or int(attributes.get("GroupID", 0)) in self.groups


SCREENS = [
    Screen("login", "Gui_Login.xml", runtime={"stCopyRight": "GUI_COPYRIGHT_EU"}),
    # The channel the development server's default script offers.
    Screen("charselect", "Gui_CharSelect.xml", runtime={"btChannel": "Intermediate #1 (Normal)"}),
    Screen("mainmenu", "Gui_Main_2.xml", runtime={"stCopyRight": "GUI_COPYRIGHT_EU"}),
    Screen("lobby", "Gui_Lobby_2.xml"),
    Screen("options", "GuiPop_Option.xml", centred=True),
    # The guild window opens on its own guild's information (groups 10, 11, 104 under tab group
    # 1); the league and vote tabs wait for their features, and the common knowledge's change
    # button is the master's and sub-masters' once the page has been refreshed.
    # tesseract reads the sample font's touching "rv" at 14 pixels as "r", in ImageMagick's own
    # drawing of the font as well.
    Screen("guild", "GuiPop_GuildSystem.xml", centred=True, groups={0, 1, 10, 11, 104},
           hidden={"btQVleague", "btTabMyGuild04", "btCommonKnowledgeChange"}, misread={"stEntryCheckView02": "Gor"}),
]


def setup_error(message):
    print(f"ScreenTextOcr: setup error: {message} (tools/setup installs tesseract-ocr, tesseract-ocr-eng, "
          "tesseract-ocr-kor, tesseract-ocr-script-latn and imagemagick)", file=sys.stderr)
    sys.exit(2)


def check_tools():
    for tool in ("tesseract", "convert"):
        if shutil.which(tool) is None:
            setup_error(f"'{tool}' is not installed")
    listed = subprocess.run(["tesseract", "--list-langs"], capture_output=True, text=True)
    languages = set((listed.stdout + listed.stderr).split())
    for language in ("eng", "kor", "Latin"):
        if language not in languages:
            setup_error(f"tesseract has no '{language}' data")


def text_table():
    texts = {}
    for name in sorted(os.listdir(TEXTS)):
        if name.endswith(".xml"):
            for item in ElementTree.parse(os.path.join(TEXTS, name)).getroot().iter("Item"):
                if "Label" in item.attrib:
                    texts[item.attrib["Label"]] = item.attrib.get("Text_" + LANGUAGE, "")
    return texts


class Label:
    def __init__(self, name, kind, box, text):
        self.name = name
        self.kind = kind
        self.box = box
        self.text = text
        # The boxes of the controls drawn after it over its box (a notice mark on a button's corner).
        self.covered = []


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def labels_of(screen, texts):
    root = ElementTree.parse(os.path.join(LAYOUTS, screen.layout)).getroot()
    left = int(root.attrib.get("x", 0))
    top = int(root.attrib.get("y", 0))
    if screen.centred:
        left = (SCREEN_WIDTH - int(root.attrib.get("w", SCREEN_WIDTH))) // 2
        top = (SCREEN_HEIGHT - int(root.attrib.get("h", SCREEN_HEIGHT))) // 2
    labels = []
    for control in root.iter("Control"):
        attributes = control.attrib
        if not screen.shows(attributes):
            continue
        box = (left + int(attributes.get("x", 0)), top + int(attributes.get("y", 0)),
               int(attributes.get("w", 0)), int(attributes.get("h", 0)))
        for label in labels:
            if overlap(label.box, box):
                label.covered.append(box)
        name = attributes.get("Name")
        if name in screen.runtime:
            text = texts.get(screen.runtime[name], screen.runtime[name])
        elif "TextID" not in attributes:
            continue
        else:
            text = screen.misread.get(name, texts[attributes["TextID"]])
        labels.append(Label(name, attributes.get("Type", "Static"), box, text))
    return labels


def read_pixels(picture, box):
    """The box's pixels as rows of (r, g, b)."""
    x, y, width, height = box
    ppm = subprocess.run(["convert", picture, "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8", "ppm:-"],
                         capture_output=True, check=True).stdout
    # P6, width, height, maximum, then the bytes.
    fields = ppm.split(maxsplit=4)
    width, height, body = int(fields[1]), int(fields[2]), fields[4]
    return [[tuple(body[(row * width + column) * 3:(row * width + column) * 3 + 3]) for column in range(width)]
            for row in range(height)]


def ink_picture(rows, hidden, path):
    """Dark ink on white by each pixel's distance from the label's ground (its commonest colour),
    the hidden pixels taken as ground, cut to the ink with a margin; False when there is no ink."""
    counts = {}
    for row in rows:
        for pixel in row:
            counts[pixel] = counts.get(pixel, 0) + 1
    ground = max(counts, key=counts.get)
    distance = [[0 if (x, y) in hidden else max(abs(a - b) for a, b in zip(pixel, ground)) for x, pixel in enumerate(row)]
                for y, row in enumerate(rows)]
    strongest = max(max(row) for row in distance)
    if strongest < 32:
        return False
    inked = [(x, y) for y, row in enumerate(distance) for x, value in enumerate(row) if value * 4 >= strongest]
    left, right = min(x for x, _ in inked), max(x for x, _ in inked) + 1
    top, bottom = min(y for _, y in inked), max(y for _, y in inked) + 1
    # A white margin all round, also where the ink meets the cut's edge: OCR drops a letter
    # that touches the picture's border.
    margin = 4
    white = b"\xff"
    lines = [white * (right - left + 2 * margin)] * margin
    for y in range(top, bottom):
        ink = bytes(255 - min(255, distance[y][x] * 255 // strongest) for x in range(left, right))
        lines.append(white * margin + ink + white * margin)
    lines += [white * (right - left + 2 * margin)] * margin
    with open(path, "wb") as out:
        out.write(b"P5 %d %d 255\n" % (right - left + 2 * margin, bottom - top + 2 * margin) + b"".join(lines))
    return True


def read_label(picture, label, work):
    x, y, width, height = label.box
    # The check or radio mark sits at the left of the box; the frame of a button is its edge.
    if label.kind in ("CheckBox", "RadioButton"):
        x, width = x + height, width - height
    inset = 3 if label.kind == "Button" else 0
    cut = (x + inset, y + inset, width - 2 * inset, height - 2 * inset)
    rows = read_pixels(picture, cut)
    hidden = {(column - cut[0], row - cut[1]) for left, top, wide, high in label.covered
              for row in range(top, top + high) for column in range(left, left + wide)}
    raw = os.path.join(work, label.name + ".pgm")
    if not ink_picture(rows, hidden, raw):
        return ""
    scaled = os.path.join(work, label.name + ".png")
    subprocess.run(["convert", raw, "-filter", "Triangle", "-resize", "400%", scaled], check=True)
    language = "eng"
    if any("\uac00" <= character <= "\ud7a3" for character in label.text):
        language = "kor+eng"
    elif any(ord(character) > 127 for character in label.text):
        # Français, Español: the Latin script's model knows their accents.
        language = "Latin"
    # A label of one character is read as one character: as a line OCR finds no words in it.
    layout = "10" if len(label.text.strip()) == 1 else "7"
    result = subprocess.run(["tesseract", scaled, "-", "--psm", layout, "-l", language], capture_output=True, text=True)
    return " ".join(result.stdout.split())


# The sample font draws a capital I and a small l as the same plain stroke, which no reader can
# tell apart alone; every other letter must read exactly.
ALIKE = str.maketrans({"I": "l"})


def same_words(read, text):
    return read.translate(ALIKE).split() == text.translate(ALIKE).split()


def walk_road(build, folder):
    """WalkRoad's pictures of the road up to the lobby (every screen of SCREENS comes before it) in
    folder; False when the walk failed."""
    walk = os.path.join(build, "tests", "WalkRoad.exe")
    environment = dict(os.environ, WINEPATH="Z:" + os.path.join(build, "bin").replace("/", "\\"),
                       KORVEL_NO_MODAL_BOXES="1")
    result = subprocess.run([os.path.join(TOP, "tools", "wine-run"), walk, "Z:" + folder.replace("/", "\\"), "--to-lobby"],
                            env=environment, timeout=300)
    return result.returncode == 0


def picture_path(folder, name):
    for extension in (".png", ".bmp"):
        path = os.path.join(folder, "play-" + name + extension)
        if os.path.isfile(path):
            return path
    return None


def main():
    parser = argparse.ArgumentParser()
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument("--build", help="the x86_64 build folder: walk the road for fresh pictures")
    source.add_argument("--pictures", help="a folder of play-<picture> pictures")
    parser.add_argument("--keep", help="keep the label pictures OCR read in this folder")
    arguments = parser.parse_args()
    check_tools()
    texts = text_table()
    with tempfile.TemporaryDirectory() as scratch:
        folder = arguments.pictures
        if folder is None:
            folder = os.path.join(scratch, "walk")
            os.makedirs(folder)
            if not walk_road(os.path.abspath(arguments.build), folder):
                print("ScreenTextOcr: the walk along the road failed", file=sys.stderr)
                return 1
        work = arguments.keep or os.path.join(scratch, "labels")
        os.makedirs(work, exist_ok=True)
        failures = 0
        for screen in SCREENS:
            picture = picture_path(folder, screen.picture)
            if picture is None:
                print(f"{screen.picture}: no picture in {folder}")
                failures += 1
                continue
            for label in labels_of(screen, texts):
                read = read_label(picture, label, work)
                matches = same_words(read, label.text)
                failures += 0 if matches else 1
                print(f"{'ok  ' if matches else 'FAIL'} {screen.picture:<11} {label.name:<20} "
                      f"{label.text!r} read {read!r}")
    print(f"ScreenTextOcr: {failures} label(s) did not read back" if failures else "ScreenTextOcr: every label read back")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
