"""The data tool's parts, one module a job; tools/datatool is the command that uses them.

    crypto        AES-128, the encrypted "set" form, the data key from the engine's INI dialect
    png           the PNG writer every picture tool shares
    images        texture descriptions (.draw) drawn into PNGs
    meshes        meshes, animation sets and effects from their text sources; octree caches
    maps          map projects (.prj) and maps (.qvm) from their text sources
    sounds        tone descriptions (.tone) into WAVs, music descriptions (.music) into Ogg Vorbis
    packs         the manifest, source listing, .res packs and the list of installed outputs
    checks        the build's checks of layouts, item icons and hit files
    build         installed forms, aliases and the whole build of an installation tree
    patchservice  the launcher's patch service of a release tree
    launcherart   the launcher's bitmaps and icon
"""
