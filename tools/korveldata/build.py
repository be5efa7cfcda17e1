"""The build of an installation tree from a source tree (see data/README.md)."""

import os

from korveldata.campaths import CameraPathError, camera_path_text
from korveldata.checks import check_item_icons, check_layouts, check_texture_names, warn_unterminated_hit_files
from korveldata.crypto import data_key_from_config, encrypt_file_bytes
from korveldata.images import DrawError, draw_texture, drawn_name
from korveldata.maps import is_map_source, map_file_bytes
from korveldata.meshes import has_own_picture, is_mesh_source, is_piece_source, mesh_file_bytes, mesh_source_kind, mesh_textures, piece_meshes
from korveldata.motions import MotionListError, motion_list_ini
from korveldata.packs import OUTPUT_LIST, Manifest, pack_bytes, remove_stale_outputs, set_name, source_files, write_if_changed
from korveldata.sounds import ToneError, music_ogg, tone_wave


def alias_outputs(source, manifest, key):
    """The installed path and bytes of every alias, as its target would be installed from its source."""
    sources = set(source_files(source))
    produced = []
    for target, original in manifest.aliases:
        if original not in sources:
            raise SystemExit(f"datatool: alias {target}: no source {original}")
        if target in sources:
            raise SystemExit(f"datatool: alias {target}: a source of that name exists")
        if mesh_source_kind(original) != mesh_source_kind(target):
            raise SystemExit(f"datatool: alias {target}: not a source of the same kind as {original}")
        if is_mesh_source(original):
            # The same file under another name; the textures it names stay beside the source.
            produced.append((target, (target[: -len(".txt")], mesh_file_bytes(os.path.join(source, original)))))
            continue
        with open(os.path.join(source, original), "rb") as source_file:
            data = source_file.read()
        produced.append((target, installed_form(target, data, manifest, key)))
    return produced


def installed_form(relative, data, manifest, key, source=None):
    """The installed relative path and bytes of one source file."""
    if relative.endswith(".draw"):
        try:
            relative, data = drawn_name(relative), draw_texture(data.decode("utf-8"))
        except (DrawError, UnicodeDecodeError) as error:
            raise SystemExit(f"datatool: {relative}: {error}")
    if relative.endswith(".tone"):
        try:
            relative, data = relative[: -len(".tone")] + ".wav", tone_wave(data.decode("utf-8"))
        except (ToneError, UnicodeDecodeError) as error:
            raise SystemExit(f"datatool: {relative}: {error}")
    if relative.endswith(".music"):
        try:
            relative, data = relative[: -len(".music")] + ".ogg", music_ogg(data.decode("utf-8"))
        except (ToneError, UnicodeDecodeError) as error:
            raise SystemExit(f"datatool: {relative}: {error}")
    if relative.endswith(".motions"):
        try:
            relative, data = relative[: -len(".motions")] + ".ini", motion_list_ini(data.decode("utf-8"))
        except (MotionListError, UnicodeDecodeError) as error:
            raise SystemExit(f"datatool: {relative}: {error}")
    if relative.endswith(".campath"):
        try:
            relative, data = relative[: -len(".campath")] + ".txt", camera_path_text(data.decode("utf-8"))
        except (CameraPathError, UnicodeDecodeError) as error:
            raise SystemExit(f"datatool: {relative}: {error}")
    if source is not None and is_mesh_source(relative):
        return relative[: -len(".txt")], mesh_file_bytes(os.path.join(source, relative))
    if source is not None and is_map_source(relative):
        return relative[: -len(".txt")], map_file_bytes(os.path.join(source, relative))
    if not manifest.is_encrypted(relative):
        return relative, data
    if key is None:
        raise SystemExit("datatool: encrypted files need the data key")
    try:
        return set_name(relative), encrypt_file_bytes(data, key)
    except ValueError as error:
        raise SystemExit(f"datatool: {relative}: {error}")


def build(source, install):
    manifest = Manifest(os.path.join(source, "Manifest.txt"))
    check_layouts(source, manifest)
    check_item_icons(source)
    check_texture_names(source, manifest)
    warn_unterminated_hit_files(source)
    key = None
    if manifest.encrypt:
        key = data_key_from_config(os.path.join(source, "Save", "Config.ini"))
    packs = {}
    outputs = set()
    # Meshes of one folder that share a texture each generate its picture; it is packed once.
    packed_targets = set()
    for relative in source_files(source):
        with open(os.path.join(source, relative), "rb") as source_file:
            data = source_file.read()
        segments = relative.split("/")
        packed = len(segments) > 2 and segments[0] == "Res" and "Res/" + segments[1] not in manifest.loose
        folder = relative.rpartition("/")[0]
        if is_piece_source(relative):
            meshes, pictures = piece_meshes(os.path.join(source, relative))
            produced = [(folder + "/" + name, mesh) for name, mesh in meshes]
            produced += [(folder + "/" + name, picture) for name, picture in pictures
                         if not has_own_picture(os.path.join(source, folder), name)]
        else:
            target, stored = installed_form(relative, data, manifest, key, source)
            produced = [(target, stored)]
        if is_mesh_source(relative) and not relative.lower().endswith(".ani.txt"):
            produced += [(folder + "/" + name, picture) for name, picture in mesh_textures(os.path.join(source, relative))
                         if not has_own_picture(os.path.join(source, folder), name)]
        for target, stored in produced:
            if packed:
                if target in packed_targets:
                    continue
                packed_targets.add(target)
                packs.setdefault(segments[1], []).append(("/".join(target.split("/")[2:]), stored))
            else:
                write_if_changed(os.path.join(install, *target.split("/")), stored)
                outputs.add(target)
    install_aliases(alias_outputs(source, manifest, key), manifest, install, packs, outputs)
    for pack, entries in packs.items():
        write_if_changed(os.path.join(install, "Res", pack + ".res"), pack_bytes(entries))
        outputs.add("Res/" + pack + ".res")
    remove_stale_outputs(install, outputs)


def install_aliases(produced, manifest, install, packs, outputs):
    """Packs or writes the aliases beside the sources, by the folder of their target."""
    for target, (installed, data) in produced:
        segments = target.split("/")
        if len(segments) > 2 and segments[0] == "Res" and "Res/" + segments[1] not in manifest.loose:
            packs.setdefault(segments[1], []).append(("/".join(installed.split("/")[2:]), data))
        else:
            write_if_changed(os.path.join(install, *installed.split("/")), data)
            outputs.add(installed)


def install_tree(tree, install):
    """Copies the files a build put in TREE into INSTALL, removing what the last build or copy put
    there and TREE lacks: the program folder takes a tree the build cache made once."""
    with open(os.path.join(tree, OUTPUT_LIST), encoding="utf-8") as listed:
        outputs = {line.strip() for line in listed if line.strip()}
    for relative in sorted(outputs):
        if relative.startswith("/") or ".." in relative.split("/"):
            raise SystemExit(f"datatool: {tree}: {relative} is outside the tree")
        with open(os.path.join(tree, *relative.split("/")), "rb") as built:
            write_if_changed(os.path.join(install, *relative.split("/")), built.read())
    remove_stale_outputs(install, outputs)
