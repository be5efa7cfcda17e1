"""Camera flights written from a readable list of key poses (see data/README.md)."""


class CameraPathError(ValueError):
    pass


def _number(text, number):
    try:
        return float(text)
    except ValueError:
        raise CameraPathError(f"line {number}: '{text}' is not a number")


def _thirds(start, end):
    """The four control points of a straight segment: its ends and the points at a third and two thirds."""
    return [tuple(a + (b - a) * k / 3 for a, b in zip(start, end)) for k in range(4)]


def _format(value):
    text = f"{value:.4f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def camera_path_text(text):
    """The keyword file (CamAniStep blocks) of a .campath list: a step from each pose to the next."""
    cycle = False
    poses = []
    for number, line in enumerate(text.splitlines(), 1):
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        if words == ["cycle"]:
            cycle = True
            continue
        if words[0] != "pose" or len(words) != 10:
            raise CameraPathError(f"line {number}: pose LINK SECONDS FOV EYE_X EYE_Y EYE_Z TARGET_X TARGET_Y TARGET_Z")
        values = [_number(word, number) for word in words[1:]]
        if values[0] != int(values[0]):
            raise CameraPathError(f"line {number}: the link is 0, 1 or 2")
        poses.append((int(values[0]), values[1], values[2], tuple(values[3:6]), tuple(values[6:9])))
    if len(poses) < 2:
        raise CameraPathError("a flight needs two poses at least")
    out = ["// Written by the data tool from its list of key poses."]
    if cycle:
        out.append("Cycle 1")
    for before, after in zip(poses, poses[1:]):
        link, seconds, fov = after[0], after[1], after[2]
        out += ["CamAniStep", "{", f"\tLink {link}", f"\tTime {_format(seconds)}", f"\tFOV {_format(fov)}",
                "\tAddControl", "\t{"]
        out += ["\t\tEyePos " + " ".join(_format(v) for v in point) for point in _thirds(before[3], after[3])]
        out += ["\t\tTarPos " + " ".join(_format(v) for v in point) for point in _thirds(before[4], after[4])]
        out += ["\t}", "}"]
    return ("\n".join(out) + "\n").encode("utf-8")
