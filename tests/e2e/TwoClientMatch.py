#!/usr/bin/env python3
"""Two clients (or four) play a whole match through the development server (host-side driver).

    TwoClientMatch.py BUILD_DIR direct|relay|nopath|petdirect|petrelay|four|peerloss|relayloss

The server runs in a Wine prefix of its own, each client (MatchClient.exe) in its own prefix and
Xvfb display, so each window keeps its foreground and keyboard. Every step waits for its line
with a limit of its own; past it, or past the case's limit, the case fails naming the step, ends
what it started by process id and keeps transcripts, traces and pictures in BUILD_DIR/e2e/<case>/.
The nopath case passes when it fails inside its limit at the peers' step (no datagram crosses).

At the end it checks both clients' traces against each other and the server's transcript, and
keeps the pictures of both windows in the match, at the result and back in the room as
build/e2e/<case>-<a|b>-<match|result|room>.png of the source tree. The relay case plays a battle
room with the proxy dropping everything: the server moves the match to its relay server before it
starts, and the host's field items (3100-3104) cross the relay beside the ball's shots. The pet
cases play doubles in a pet room from the pet lobby, each player beside its pet (each client runs
its own pet, the partner on its team, and shows the other from its states), directly over the
lossy proxy and through the relay; their pictures are build/e2e/pet-<direct|relay>-<a|b>-<screen>.png.
The four case has four clients play doubles in one room over the lossy proxy (pictures
build/e2e/four-<a-d>-<screen>.png).
The peerloss and relayloss cases lose the peer in play (the proxy silenced, the relay connections
closed, by the server's cue file) and pass when both clients are back in the room without a box;
the relayloss case runs only with KORVEL_E2E_LOSS=1.
"""
import os
import queue
import re
import struct
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time
import zlib

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CASE_LIMIT = 600.0
# The pictures of both windows, beside the build trees.
PICTURES = os.path.join(TOP, "build", "e2e")

LOSSY = "proxy loss 20 duplicate 5 latency 50 jitter 30 seed 8101"
CLOSED = "proxy loss 100 seed 8101"
# Each case: the script's proxy line and its rooms line's relay switch, the lobby the players
# enter and the room its master makes there, the pictures' prefix, and the match packets expected
# over UDP (reliable) or the relay (relayed).
CASES = {
    "direct": dict(proxy=LOSSY, relay="off", lobby="lobby", room="make-singles", pictures="direct",
                   expected={"reliable": [3003]}),
    "relay": dict(proxy=CLOSED, relay="on", lobby="lobby", room="make-battle", pictures="relay",
                  expected={"relayed": [3003, 3100]}),
    "nopath": dict(proxy=CLOSED, relay="off", lobby="lobby", room="make-singles", pictures="nopath",
                   expected={"reliable": [3003]}),
    "petdirect": dict(proxy=LOSSY, relay="off", lobby="pet-lobby", room="make-pet", pictures="pet-direct",
                      expected={"reliable": [3003]}),
    "petrelay": dict(proxy=CLOSED, relay="on", lobby="pet-lobby", room="make-pet", pictures="pet-relay",
                     expected={"relayed": [3003]}),
    "four": dict(proxy=LOSSY, relay="off", lobby="lobby", room="make-doubles", pictures="four",
                 expected={"reliable": [3003]}, players=4, apart=24.0),
    # The peer goes away once the first point is scored: the proxy drops every datagram between
    # the players from then on, or the relay server closes both players' relay connections. Each
    # client plays on as the game server's rounds say, with no box, and goes back to the room at
    # the server's end of the match.
    "peerloss": dict(proxy=LOSSY, relay="off", lobby="lobby", room="make-singles", pictures="peerloss",
                     expected={}, loss="silence proxy"),
    "relayloss": dict(proxy=CLOSED, relay="on", lobby="lobby", room="make-battle", pictures="relayloss",
                      expected={}, loss="close relay", switch="KORVEL_E2E_LOSS"),
}
# How far apart a player's last place and another client's view of it may be. Each client stops
# sending its player's states, and stops moving the others by theirs, when the point's result
# reaches it, and nothing sends a last state then: a player still moving at that moment (a late
# swing's step, a dive) ends where it stopped on its own client and where each viewer froze it on
# the others. The owner's own last steps since its last state go unsent too, and the states still on
# their way when the viewer's result came are dropped: up to one state interval (76.8 ms over the
# relay), or one frame where the frames are longer, as a loaded run's are (a state goes out at most
# once a frame), and the way through the relay, all at up to the run speed of 45 a second. Beside
# the other screen tests 8.5 and 16.95 apart (0.19 s and 0.38 s at full run) have been seen: half
# a second's run, 22.5 apart, is allowed. Four clients have three times the views, each freezing at
# its own moment, and a guest's states reach the other guests through the host, over the lossy
# proxy twice.
APART = 22.5
# A pet room's pets stand at their owners' places + 2; each client runs its own.
PET_PLACE = 2
# The players in the order they enter the room (A makes it and hosts), their users and the
# characters the script gives those: the nth player takes place n, on team n mod 2.
NAMES = "abcd"
USERS = ("alice", "bob", "carol", "dave")
CHARACTERS = ("Ria", "Tomas", "Vera", "Nils")
# The players' states, the one match packet sent unreliably: the last ones may still be on their
# way when the match screens close.
UNRELIABLE = {3001}
# The host's ping list, sent reliably every 5 s up to the host's own count: the last one may still
# be on its way when a guest counts, so a guest may have taken one fewer.
PERIODIC = {2001}


class StepFailed(Exception):
    pass


# Wine 8.0's server can abort on this assertion when a socket poll it already answered times out
# before the polling thread has taken the answer (seen on loaded machines, taking every program of
# its prefix with it). It is Wine's fault, not the client's: a case it ends runs once more.
WINE_SERVER_ABORT = "complete_async_poll: Assertion"
RUN_AGAIN = 75
# The status ctest reports as skipped (a case without its switch).
SKIPPED = 77


def own_env(**values):
    """The environment without ctest's screen lane: each program here has a display of its own."""
    env = {key: value for key, value in os.environ.items()
           if key != "KORVEL_SCREEN_LANE" and not key.startswith("CTEST_RESOURCE_GROUP")}
    env.update(values)
    return env


def bmp_to_png(source, target):
    """A 24- or 32-bit uncompressed BMP (the client driver's shots) as a PNG."""
    data = open(source, "rb").read()
    if data[:2] != b"BM" or len(data) < 54:
        raise StepFailed(f"picture {source}: not a BMP")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, planes, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits not in (24, 32) or compression not in (0, 3) or width <= 0 or height == 0:
        raise StepFailed(f"picture {source}: {bits}-bit BMP, compression {compression}")
    step = bits // 8
    stride = (width * step + 3) & ~3
    rows = []
    for row in range(abs(height)):
        line = row if height < 0 else abs(height) - 1 - row
        start = offset + line * stride
        pixels = data[start:start + width * step]
        if len(pixels) < width * step:
            raise StepFailed(f"picture {source}: short")
        out = bytearray(width * 3)
        out[0::3] = pixels[2::step]
        out[1::3] = pixels[1::step]
        out[2::3] = pixels[0::step]
        rows.append(b"\0" + bytes(out))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(target, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, abs(height), 8, 2, 0, 0, 0)) +
                   chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))


def win(path):
    """A path as the Windows programs under Wine take it."""
    return "Z:" + path.replace("/", "\\")


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def start_xvfb():
    """A display of its own: (process, ':N')."""
    read_end, write_end = os.pipe()
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                               pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        process.kill()
        raise StepFailed("xvfb: no display")
    return process, ":" + number


class Player:
    """One MatchClient.exe in its own prefix and display; its lines read on a thread."""

    def __init__(self, name, folder, build, case, login_port, started):
        self.name = name
        self.folder = folder
        self.xvfb, display = start_xvfb()
        started.append(self.xvfb)
        self.env = own_env(DISPLAY=display, KORVEL_XVFB_DISPLAY=display,
                        KORVEL_WINEPREFIX=prefix_of(build, case, name),
                        KORVEL_MATCH_INPUT="auto:2",
                        WINEPATH=win(os.path.join(build, "bin")), KORVEL_NO_MODAL_BOXES="1")
        self.process = subprocess.Popen(
            [os.path.join(TOP, "tools", "wine-run"), os.path.join(build, "tests", "MatchClient.exe"), win(folder), str(login_port)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=open(os.path.join(folder + ".err"), "w"),
            env=self.env, text=True, start_new_session=True)
        started.append(self.process)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\r\n"))
        self.lines.put(None)

    def ending(self):
        """How the driver ended, for a failure's message: its status and the last lines Wine and
        the driver wrote, and the client's last traces (a crash leaves no "failed" line)."""
        try:
            status = self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            status = "still running"
        told = [f" (status {status})"]
        for label, path in (("driver", self.folder + ".err"), ("client", os.path.join(self.folder, "stderr.txt"))):
            tail = [line for line in lines_of(path) if line][-8:]
            if tail:
                told.append(f"; {label}'s last lines: " + " | ".join(tail))
        return "".join(told)

    def send(self, text):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()

    def step(self, text, limit, deadline):
        self.send(text)
        self.wait("done " + text, limit, deadline, text)

    def wait(self, expected, limit, deadline, step):
        end = min(time.monotonic() + limit, deadline)
        while True:
            left = end - time.monotonic()
            if left <= 0:
                raise StepFailed(f"{self.name}: {step}: no \"{expected}\" in time")
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise StepFailed(f"{self.name}: {step}: the client driver ended{self.ending()}")
            if line.startswith("failed"):
                raise StepFailed(f"{self.name}: {line}")
            if line == expected:
                return


def side_by_side(players, steps, deadline):
    """Each player's steps (steps(player): pairs of a text and its limit) sent to it at once, then
    waited for in order, player by player; a player's driver runs its own one after another."""
    for player in players:
        for text, _ in steps(player):
            player.send(text)
    for player in players:
        for text, limit in steps(player):
            player.wait("done " + text, limit, deadline, text)


def wait_transcript(path, text, limit, deadline, step, times=1):
    """Until the server's transcript holds the text, that many times."""
    end = min(time.monotonic() + limit, deadline)
    while time.monotonic() < end:
        if os.path.exists(path) and open(path, errors="replace").read().count(text) >= times:
            return
        time.sleep(0.2)
    raise StepFailed(f"server: {step}: no {times} \"{text}\" in the transcript in time")


def lines_of(path):
    return open(path, errors="replace").read().replace("\r", "").split("\n") if os.path.exists(path) else []


def check(out, case):
    """The end's checks over both clients' traces and the server's transcript; the facts to
    report printed as it goes."""
    settings = CASES[case]
    relayed = settings["relay"] == "on"
    pets = settings["room"] == "make-pet"
    names = NAMES[:settings.get("players", 2)]
    traces = {name: lines_of(os.path.join(out, name, "stderr.txt")) for name in names}
    transcript = lines_of(os.path.join(out, "transcript.txt"))
    failures = []
    scores = {}
    for name, lines in traces.items():
        stages = [line for line in lines if re.match(r"stage -?\d+ -> -?\d+$", line)]
        if not stages or not stages[-1].endswith("-> 6"):
            failures.append(f"{name} ends in \"{stages[-1] if stages else 'no stage'}\", not the room")
        score = [line for line in lines if line.startswith("match score ")]
        scores[name] = score[-1] if score else None
    print("final score: " + ", ".join(f"{name} \"{scores[name]}\"" for name in names))
    if scores["a"] is None or any(scores[name] != scores["a"] for name in names):
        failures.append("the last match scores differ")
    # The host (A made the room) reports each point; the server takes each as a 6207.
    host_points = [tuple(int(v) for v in re.match(r"match point team (\d+) reason (\d+)", line).groups())
                   for line in traces["a"] if line.startswith("match point team ")]
    server_points = []
    for line in transcript:
        found = re.search(r" <- kMatchPoint 6207, 4 bytes: ([0-9a-f]{8})", line)
        if found:
            body = bytes.fromhex(found.group(1))
            server_points.append((struct.unpack_from("<H", body)[0], body[2]))
    print(f"points played: host traced {len(host_points)}, server took {len(server_points)}")
    if not host_points or host_points != server_points:
        failures.append(f"host points {host_points} against the server's 6207s {server_points}")
    # Each member's 6214 as the transcript holds it against the result its client traced, and
    # against the server's winner: A (Ria) hosts and plays team 0, B (Tomas) team 1, C (Vera)
    # team 0 and D (Nils) team 1; 1 is a win.
    who = {}
    for line in transcript:
        found = re.search(r"connection (\d+) \((\w+)\)", line)
        if found and found.group(2) in CHARACTERS[:len(names)]:
            who[found.group(1)] = NAMES[CHARACTERS.index(found.group(2))]
    sent = {}
    for line in transcript:
        found = re.search(r"#(\d+) -> kMatchOwnResult 6214, \d+ bytes: ([0-9a-f]{2})", line)
        if found and found.group(1) in who:
            sent[who[found.group(1)]] = int(found.group(2), 16)
    traced = {}
    for name, lines in traces.items():
        for line in lines:
            found = re.match(r"Match result (\d+):", line)
            if found:
                traced[name] = int(found.group(1))
    winner = [int(m.group(1)) for line in transcript for m in [re.search(r"match: won by team (\d+)", line)] if m]
    expected = {name: int(winner[-1] == index % 2) for index, name in enumerate(names)} if winner else None
    print(f"results: server sent {sent}, clients traced {traced}, won by team {winner[-1] if winner else None}")
    if sent != traced or sent != expected:
        failures.append(f"the 6214 results {sent} against the traced {traced} and the winner's {expected}")
    # Each client's last view of the other player against that player's own.
    places = {}
    for name, lines in traces.items():
        for line in lines:
            found = re.match(r"match position player (-?\d+) (local|remote|other) (\S+) (\S+)$", line)
            if found:
                places[(name, found.group(2), int(found.group(1)))] = (float(found.group(3)), float(found.group(4)))
    for name in names:
        own = [(key[2], at) for key, at in places.items() if key[0] == name and key[1] == "local"]
        if not own:
            failures.append(f"{name} traced no position of its own player")
            continue
        player, at = own[0]
        for other in names.replace(name, ""):
            seen = places.get((other, "remote", player))
            distance = ((seen[0] - at[0]) ** 2 + (seen[1] - at[1]) ** 2) ** 0.5 if seen else None
            print(f"player {player} ({name}) at {at}, {other} saw it at {seen}")
            if distance is None or distance > settings.get("apart", APART):
                failures.append(f"{other} saw player {player} at {seen}, {name} had it at {at}")
    # The pets: each client runs its own and shows the other's where its states put it. Both
    # clients have both pets in the match, and both rank them (the finishing order names the
    # match's players it finds). Their places are reported, not compared: a pet's AI still walks
    # it back after the last point, when no state goes out any more.
    for pet in ((0 + PET_PLACE, 1 + PET_PLACE) if pets else ()):
        at = places.get(("a", "other", pet))
        seen = places.get(("b", "other", pet))
        print(f"pet {pet} at {at} on a, {seen} on b")
        if not at or not seen:
            failures.append(f"pet {pet} is not in the match on both clients: a {at}, b {seen}")
    for name in (names if pets else ()):
        ranked = [line for line in traces[name] if line.startswith("Match ranking: ")]
        print(f"{name}: {ranked[-1] if ranked else 'no ranking'}")
        if not ranked or ranked[-1] != "Match ranking: 4 rows.":
            failures.append(f"{name} ranked {ranked[-1] if ranked else 'nobody'}, not both players and both pets")
    # Every reliable packet one client sent arrived once at the other: over UDP the reliable ones
    # the peers' connectors counted, over the relay every one but the players' states.
    counted = {}
    resent = {}
    for kind in ("reliable", "relayed"):
        counted[kind] = {}
        for name, lines in traces.items():
            for line in lines:
                found = re.match(kind + r" (\d+) sent (\d+) taken (\d+)(?: resent (\d+))?$", line)
                if found:
                    counted[kind].setdefault(int(found.group(1)), {})[name] = (int(found.group(2)), int(found.group(3)))
                    resent[name] = resent.get(name, 0) + int(found.group(4) or 0)
        for command in sorted(counted[kind]):
            sides = counted[kind][command]
            if len(names) == 2:
                sent_a, taken_a = sides.get("a", (0, 0))
                sent_b, taken_b = sides.get("b", (0, 0))
                report = f"{kind} {command}: a sent {sent_a}, b took {taken_b}; b sent {sent_b}, a took {taken_a}"
                in_flight = (0, 1) if command in PERIODIC else (0,)
                lost = sent_a - taken_b not in in_flight or sent_b - taken_a not in in_flight
            else:
                # More peers: the host passes the guests' packets on, so each is counted again as
                # the host's; every one sent is taken once, by the peer it went to.
                report = f"{kind} {command}: " + ", ".join(
                    f"{name} sent {sides.get(name, (0, 0))[0]} took {sides.get(name, (0, 0))[1]}" for name in names)
                shortfall = sum(sent for sent, _ in sides.values()) - sum(taken for _, taken in sides.values())
                lost = not 0 <= shortfall <= (len(names) - 1 if command in PERIODIC else 0)
            print(report)
            if lost and not (kind == "relayed" and command in UNRELIABLE):
                failures.append(report)
    print("resent: " + ", ".join(f"{name} {resent.get(name, 0)}" for name in names))
    # The ball's shots, over UDP or the relay; the relay case's battle adds the field items the
    # host spawns (3100).
    for kind, commands in settings["expected"].items():
        for command in commands:
            if command not in counted[kind]:
                failures.append(f"no {kind} {command} counts traced")
    if relayed and counted["reliable"]:
        failures.append(f"match packets crossed UDP in the relay case: {sorted(counted['reliable'])}")
    if relayed:
        # The move to the relay, as the sessions read it, before the match starts.
        order = ["-> kRelayHostServer 1015", "-> kRelayServer 1002", "-> kRelayPeerInfo 1027",
                 "-> kRelayJoinResult 1007", "-> kRoomMatchStart 6110"]
        first = {text: next((i for i, line in enumerate(transcript) if text in line), None) for text in order}
        print("relay move at transcript lines " + ", ".join(f"{text.split()[-1]} {at}" for text, at in first.items()))
        if None in first.values() or max(first[text] for text in order[:-1]) > first[order[-1]]:
            failures.append(f"the move to the relay is not complete before 6110: {first}")
        if not any("<- kRelayWrapped 1044" in line for line in transcript):
            failures.append("no match packet crossed the relay server")
    counts = [line for line in transcript if "proxy of host connection" in line]
    print("proxy: " + ("; ".join(line.split("): ", 1)[-1] for line in counts) if counts else "no counts"))
    # Each guest's proxy port counts its own datagrams: their sums.
    numbers = [0, 0, 0]
    for line in counts:
        found = re.search(r"forwarded (\d+), dropped (\d+), duplicated (\d+)", line)
        numbers = [total + int(found.group(i + 1)) for i, total in enumerate(numbers)] if found else numbers
    if len(counts) > 1:
        print(f"proxy in all: forwarded {numbers[0]}, dropped {numbers[1]}, duplicated {numbers[2]}")
    if settings["proxy"] == LOSSY and (not counts or numbers[1] == 0 or numbers[2] == 0):
        failures.append("the proxy's counts show no loss or no duplicates")
    if relayed and (not counts or numbers[0] != 0):
        failures.append("the proxy forwarded datagrams in the relay case")
    if failures:
        raise StepFailed("; ".join(failures))


def lose_peer(players, out, cues, settings, deadline):
    """The loss set off in play; then every client back in the room by the server's end of the
    match, no box shown since, the room drawn. Prints each client's time from the loss."""
    marks = {player.name: len(lines_of(os.path.join(player.folder, "stderr.txt"))) for player in players}
    with open(cues, "a") as file:
        file.write(settings["loss"] + "\n")
    lost = time.monotonic()
    wait_transcript(os.path.join(out, "transcript.txt"), "on cue", 30, deadline, "loss")
    for player in players:
        player.send("line 400000 stage 10 -> 6")
    for player in players:
        player.wait("done line 400000 stage 10 -> 6", 410, deadline, "back to the room")
        print(f"{player.name}: back in the room {time.monotonic() - lost:.0f} s after \"{settings['loss']}\"")
    side_by_side(players, lambda player: (("room-shows 10000", 15),), deadline)
    failures = []
    for player in players:
        after = lines_of(os.path.join(player.folder, "stderr.txt"))[marks[player.name]:]
        boxes = [line for line in after if line.startswith("message box shown")]
        results = [line for line in after if line.startswith("Match result")]
        print(f"{player.name}: {results[-1] if results else 'no result'}; boxes since the loss: {boxes or 'none'}")
        if boxes:
            failures.append(f"{player.name} showed {boxes}")
    if failures:
        raise StepFailed("; ".join(failures))
    return 0


def prefix_of(build, case, name):
    """The Wine prefix of one program of a case: each case has its own, so two cases can run side
    by side (tools/test gives them e2e slots); kept between runs, since a new one costs a copy."""
    return os.path.join(build, "e2e", "prefixes", case, name)


def stop(started, build, case):
    """Ends what the case started, by process id, newest first, and the prefixes' wineservers."""
    for process in reversed(started):
        if process.poll() is None:
            try:
                # The server's and the players' wine-run lead sessions of their own: their group
                # goes with them.
                if os.getpgid(process.pid) == process.pid:
                    os.killpg(process.pid, signal.SIGTERM)
                else:
                    process.terminate()
            except (ProcessLookupError, PermissionError):
                pass
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
    for name in ("server",) + tuple(NAMES):
        prefix = prefix_of(build, case, name)
        if os.path.isdir(prefix):
            subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=prefix), check=False)


def run(build, case):
    settings = CASES[case]
    out = os.path.join(build, "e2e", case)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    began = time.monotonic()
    deadline = began + CASE_LIMIT
    started = []
    step = "server"
    try:
        login_port = free_port()
        config = os.path.join(out, "Config.ini")
        with open(config, "w") as file:
            file.write(f"[ServerInfo]\nPort_1={login_port}\n")
        script = os.path.join(out, "TwoClients.script")
        with open(os.path.join(build, "bin", "DevServerScripts", "TwoClients.script")) as file:
            text = file.read()
        lines = [settings["proxy"] if line.startswith("proxy ") else
                 re.sub(r"relay (on|off)", "relay " + settings["relay"], line) if line.startswith("rooms ") else line
                 for line in text.split("\n")]
        with open(script, "w") as file:
            file.write("\n".join(lines))
        xvfb, display = start_xvfb()
        started.append(xvfb)
        cues = os.path.join(out, "cues.txt")
        server = subprocess.Popen(
            [os.path.join(TOP, "tools", "wine-run"), os.path.join(build, "bin", "DevServer.exe"), "--script", win(script),
             "--config", win(config), "--transcript", win(os.path.join(out, "transcript.txt")), "--cue", win(cues)],
            stdout=open(os.path.join(out, "server.out"), "w"), stderr=subprocess.STDOUT, start_new_session=True,
            env=own_env(DISPLAY=display, KORVEL_WINEPREFIX=prefix_of(build, case, "server")))
        started.append(server)
        players = [Player(name, os.path.join(out, name), build, case, login_port, started)
                   for name in NAMES[:settings.get("players", 2)]]
        a, guests = players[0], players[1:]
        for player in players:
            player.wait("done prepare", 120, deadline, "prepare")
        # Side by side up to the main menu.
        step = "start"
        side_by_side(players, lambda player: (
            ("layout classic", 10), ("start", 120), (f"login {USERS[NAMES.index(player.name)]} secret", 60),
            ("connect", 60)), deadline)
        # The lobby lists the rooms it found on entry: the guests enter it once A's room is made.
        step = settings["lobby"]
        a.step(settings["lobby"], 60, deadline)
        step = "make"
        a.step(f"{settings['room']} Final", 60, deadline)
        step = settings["lobby"]
        side_by_side(guests, lambda player: ((settings["lobby"], 60),), deadline)
        # One after another, each at the next free place.
        step = "join"
        for player in guests:
            player.step("join 0", 60, deadline)
            player.step("press-start", 10, deadline)
        step = "ready"
        wait_transcript(os.path.join(out, "transcript.txt"), "<- kRoomReady 6005", 30, deadline, step, len(guests))
        # Each ready echoed to the members in the room by then: at least 2 + 3 + ... of them.
        wait_transcript(os.path.join(out, "transcript.txt"), "kRoomReadyEcho 6006", 30, deadline, step,
                        sum(range(2, len(players) + 1)))
        step = "start"
        a.step("press-start", 10, deadline)
        # The peers reach each other through the proxy: the host's 6107 brings the match's start.
        step = "peers"
        wait_transcript(os.path.join(out, "transcript.txt"), "kRoomMatchStart 6110", 60, deadline, step)
        # From here every player runs its steps side by side with the others': the result's
        # screens last seconds only, which one player after another would outlast.
        step = "match"
        side_by_side(players, lambda player: (
            # The match screen's own trace: the stage switch alone may be refused.
            ("line 120000 match phase", 130),
            # In play, with the court drawn.
            ("line 60000 match phase 4", 70),
            # The first point scored: the play's camera and the HUD, past the entrance's camera.
            ("line 120000 match score ", 130),
            (f"shot {settings['pictures']}-{player.name}-match", 30)), deadline)
        if "loss" in settings:
            return lose_peer(players, out, cues, settings, deadline)
        step = "result"
        side_by_side(players, lambda player: (
            ("line 480000 Match result", 490),
            # The ranking (6216) behind the own result puts the screen in its result phase; its
            # detail follows the finishing order, drawn once its panel's pixels read.
            ("line 10000 match phase 5", 15),
            ("detail-shows", 20),
            # Its figures count up from 0 for a few seconds: the picture shows the final ones.
            ("line 10000 match result detail counted", 15),
            (f"shot {settings['pictures']}-{player.name}-result", 30)), deadline)
        step = "room"
        side_by_side(players, lambda player: (
            ("line 60000 stage 10 -> 6", 70),
            # Traced as the match screen closes, behind the switch's own line.
            (f"line 10000 {'relayed' if settings['relay'] == 'on' else 'reliable'} 3003 ", 15),
            ("room-shows 10000", 15),
            (f"shot {settings['pictures']}-{player.name}-room", 30)), deadline)
        step = "pictures"
        os.makedirs(PICTURES, exist_ok=True)
        for player in players:
            for moment in ("match", "result", "room"):
                name = f"{settings['pictures']}-{player.name}-{moment}"
                bmp_to_png(os.path.join(player.folder, name + ".bmp"), os.path.join(PICTURES, name + ".png"))
        step = "proxy counts"
        wait_transcript(os.path.join(out, "transcript.txt"), "proxy of host connection", 30, deadline, step)
        step = "checks"
        check(out, case)
        return 0
    except StepFailed as failure:
        print(f"TwoClientMatch.{case}: failed at {step}: {failure}")
        if case == "nopath" and step == "peers":
            print("TwoClientMatch.nopath: failed inside its limit where the peers meet, as it must")
            return 0
        if WINE_SERVER_ABORT in str(failure):
            return RUN_AGAIN
        return 1
    finally:
        stop(started, build, case)
        print(f"TwoClientMatch.{case}: wall time {time.monotonic() - began:.0f} s")


def end_on_terminate(number, frame):
    raise SystemExit(1)


if __name__ == "__main__":
    # A limit's SIGTERM still ends what the case started.
    signal.signal(signal.SIGTERM, end_on_terminate)
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        print(__doc__)
        sys.exit(2)
    switch = CASES[sys.argv[2]].get("switch")
    if switch and os.environ.get(switch) != "1":
        print(f"TwoClientMatch.{sys.argv[2]}: skipped, it runs with {switch}=1")
        sys.exit(SKIPPED)
    status = run(os.path.abspath(sys.argv[1]), sys.argv[2])
    if status == RUN_AGAIN:
        print(f"TwoClientMatch.{sys.argv[2]}: Wine's server aborted ({WINE_SERVER_ABORT}); the case runs once more")
        status = run(os.path.abspath(sys.argv[1]), sys.argv[2])
    sys.exit(1 if status == RUN_AGAIN else status)
