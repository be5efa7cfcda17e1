"""Motion lists written from a readable table (see data/README.md): a line per face or motion."""


class MotionListError(ValueError):
    pass


def _number(text, number, kind):
    try:
        return kind(text)
    except ValueError:
        raise MotionListError(f"line {number}: '{text}' is not a number")


def motion_list_ini(text):
    """The INI motion list (<Default>, <FacialAnim>, <Motion>) of a .motions table."""
    faces = []
    motions = []
    names = set()
    for number, line in enumerate(text.splitlines(), 1):
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        key, args = words[0], words[1:]
        if key == "face":
            if len(args) < 4:
                raise MotionListError(f"line {number}: face NAME RANDOM REPEAT SKIN:SECONDS...")
            name, random, repeat = args[0], _number(args[1], number, float), _number(args[2], number, int)
            frames = []
            for frame in args[3:]:
                skin, _, seconds = frame.partition(":")
                frames.append((_number(skin, number, int), _number(seconds, number, float)))
            faces.append((name, random, repeat, frames))
            names.add(name.lower())
        elif key == "motion":
            if len(args) != 5 or args[3] not in ("loop", "once"):
                raise MotionListError(f"line {number}: motion NAME MATCH TOWN loop|once FACES")
            name, match, town = args[0], _number(args[1], number, int), _number(args[2], number, int)
            for face in args[4].split(","):
                if args[4] != "NULL" and face.lower() not in names:
                    raise MotionListError(f"line {number}: motion {name}: no face {face} above it")
            motions.append((name, match, town, args[3] == "loop", args[4]))
        else:
            raise MotionListError(f"line {number}: unknown line '{key}'")
    out = ["[<Default>]", "[<FacialAnim>]"]
    for name, random, repeat, frames in faces:
        out += ["[Face]", f"Name = {name}", f"Random = {random:g}", f"Repeat = {repeat}",
                "Frame = " + ",".join(str(skin) for skin, _ in frames),
                "FrameTime = " + ",".join(f"{seconds:g}" for _, seconds in frames)]
    out.append("[<Motion>]")
    for name, match, town, loop, faces_named in motions:
        out += ["[Motion]", f"Name = {name}", f"CharAnim = {match}", f"QVMCharAnim = {town}", f"Loop = {int(loop)}",
                f"FacialAnim = {faces_named}"]
    return ("\n".join(out) + "\n").encode("utf-8")
