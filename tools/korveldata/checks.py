"""Checks of the source tree that stop (or warn about) a build before anything is installed."""

import fnmatch
import os
import sys
import xml.parsers.expat

from korveldata.packs import source_files


# The client reads a hit file line by line up to each line feed, so a last line without one is lost.
HIT_FILES = ["Res", "Script", "Hit", "*", "*.txt"]


def warn_unterminated_hit_files(source):
    for relative in source_files(source):
        segments = relative.split("/")
        if len(segments) != len(HIT_FILES) or not all(fnmatch.fnmatchcase(s, p) for s, p in zip(segments, HIT_FILES)):
            continue
        with open(os.path.join(source, relative), "rb") as hit_file:
            data = hit_file.read()
        if data and not data.endswith(b"\n"):
            print(f"datatool: warning: {relative}: the last line has no line feed; the client never reads it",
                  file=sys.stderr)


LAYOUT_FOLDER = "Res/Script/Gui"


def _xml_elements(path):
    """Every element of an XML file as (tag, attributes, line); SystemExit naming file and line when malformed."""
    elements = []
    parser = xml.parsers.expat.ParserCreate()
    parser.StartElementHandler = lambda tag, attributes: elements.append((tag, attributes, parser.CurrentLineNumber))
    try:
        with open(path, "rb") as source:
            parser.Parse(source.read(), True)
    except xml.parsers.expat.ExpatError as error:
        raise SystemExit(f"datatool: {path}:{error.lineno}: malformed XML: {xml.parsers.expat.ErrorString(error.code)}")
    return elements


ICON_LIST = "Res/Script/Item/Info_Item_Icon.xml"
ICON_CELLS = 25


def _source_elements(source, relative):
    path = os.path.join(source, relative)
    return _xml_elements(path) if os.path.isfile(path) else []


def _icon_names(source):
    """The item icons the client registers on the shared dialog at start-up: <Name>_00 .. <Name>_24 of each sheet."""
    return {"%s_%02d" % (a["Name"], cell) for tag, a, _ in _source_elements(source, ICON_LIST) if tag == "Icon" and "Name" in a
            for cell in range(ICON_CELLS)}


def _layout_names(source):
    """What layouts may name: shared images (the item icons among them), font names and text keys."""
    def elements(relative):
        return _source_elements(source, relative)
    images = {a["Name"] for tag, a, _ in elements(LAYOUT_FOLDER + "/Gui_Common.xml") if tag == "Image" and "Name" in a}
    images |= _icon_names(source)
    fonts = {a["Name"] for tag, a, _ in elements("Res/Script/Font/TTF.xml") if tag == "Font" and "Name" in a}
    for tag, attributes, _ in elements("Res/Script/Font/BTF.xml"):
        if tag == "Font" and "Path" in attributes:
            fonts |= {a["Name"] for t, a, _ in elements(attributes["Path"]) if t == "Font" and "Name" in a}
    texts = set()
    text_folder = os.path.join(source, "Res", "Script", "Text")
    for name in sorted(os.listdir(text_folder)) if os.path.isdir(text_folder) else []:
        if name.endswith(".xml"):
            texts |= {a["Label"] for t, a, _ in elements("Res/Script/Text/" + name) if t == "Item" and "Label" in a}
    return images, {font.lower() for font in fonts}, texts


def _names_image(state):
    return state.get("Image", "NULL").upper() not in ("", "NULL")


def check_layouts(source, manifest):
    """Stops the build at the first layout naming an image, font or text key nobody defines, or
    holding a gauge none of whose states names an image (its bar would be the plain built-in box)."""
    folder = os.path.join(source, *LAYOUT_FOLDER.split("/"))
    if LAYOUT_FOLDER in manifest.unchecked or not os.path.isdir(folder):
        return
    shared_images, fonts, texts = _layout_names(source)
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".xml"):
            continue
        relative = LAYOUT_FOLDER + "/" + name
        elements = _xml_elements(os.path.join(source, relative))
        if not elements or elements[0][0] != "Dialog":
            raise SystemExit(f"datatool: {relative}:1: a layout's top node must be 'Dialog'")
        images = shared_images | {a["Name"] for tag, a, _ in elements if tag == "Image" and "Name" in a}
        gauge_line = None  # a gauge whose states have named no image so far
        for tag, attributes, line in elements + [("Control", {}, None)]:
            if tag == "Control" and gauge_line is not None:
                raise SystemExit(f"datatool: {relative}:{gauge_line}: a gauge without an image in any state")
            if tag == "Control":
                gauge_line = line if attributes.get("Type") == "Gauge" else None
            if tag == "State" and _names_image(attributes):
                gauge_line = None
            problems = []
            if tag == "State" and _names_image(attributes) and attributes["Image"] not in images:
                problems.append(f"unknown image '{attributes['Image']}'")
            if tag == "Control" and attributes.get("Font") and attributes["Font"].lower() not in fonts:
                problems.append(f"unknown font '{attributes['Font']}'")
            for key in ("TextID", "TooltipID"):
                if tag == "Control" and key in attributes and attributes[key] not in texts:
                    problems.append(f"unknown {key} '{attributes[key]}'")
            if problems:
                raise SystemExit(f"datatool: {relative}:{line}: " + "; ".join(problems))


def _texture_names(source):
    """Every texture name the client hands its GUI texture cache: the layouts' and the bitmap fonts'
    texture paths and the icon sheets (<Path>/<Name>), each as (name, file, line)."""
    names = []
    folder = os.path.join(source, *LAYOUT_FOLDER.split("/"))
    layouts = sorted(n for n in os.listdir(folder) if n.endswith(".xml")) if os.path.isdir(folder) else []
    for name in layouts:
        relative = LAYOUT_FOLDER + "/" + name
        names += [(a["Path"], relative, line) for tag, a, line in _source_elements(source, relative)
                  if tag == "Texture" and a.get("Path")]
    for tag, attributes, _ in _source_elements(source, "Res/Script/Font/BTF.xml"):
        if tag == "Font" and "Path" in attributes:
            names += [(a["Path"], attributes["Path"], line) for t, a, line in _source_elements(source, attributes["Path"])
                      if t == "Texture" and a.get("Path")]
    names += [(a["Path"] + "/" + a["Name"], ICON_LIST, line) for tag, a, line in _source_elements(source, ICON_LIST)
              if tag == "Icon" and "Path" in a and "Name" in a]
    return names


def check_texture_names(source, manifest):
    """Stops the build at a texture name that begins another one (without regard to case): the client's
    texture cache hands a request the first cached texture whose name begins with it, so which of the
    two a screen got would depend on the order the screens were loaded in."""
    if LAYOUT_FOLDER in manifest.unchecked:
        return
    names = _texture_names(source)
    for shorter, shorter_file, shorter_line in names:
        for longer, longer_file, longer_line in names:
            if len(longer) > len(shorter) and longer.lower().startswith(shorter.lower()):
                raise SystemExit(f"datatool: {shorter_file}:{shorter_line}: the texture name '{shorter}' begins "
                                 f"'{longer}' ({longer_file}:{longer_line}); the client could give one for the other")


def check_item_icons(source):
    """Stops the build at the first item, product or dungeon quest naming an icon no sheet of the icon list holds."""
    icons = _icon_names(source)
    tables = []
    for folder in ("Res/Script/Item", "Res/Script/Shop", "Res/Script/Quest"):
        top = os.path.join(source, *folder.split("/"))
        for root, _, names in os.walk(top):
            tables += [os.path.relpath(os.path.join(root, name), source).replace(os.sep, "/") for name in names
                       if name.endswith(".xml")]
    for relative in sorted(tables):
        for tag, attributes, line in _xml_elements(os.path.join(source, relative)):
            for key in ("Icon", "Icon2"):
                if tag in ("Item", "Recipe", "Product", "Quest") and attributes.get(key, "") and attributes[key] not in icons:
                    raise SystemExit(f"datatool: {relative}:{line}: unknown icon '{attributes[key]}' (not a cell of {ICON_LIST})")
