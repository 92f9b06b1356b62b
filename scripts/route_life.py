"""What stands along the roads for the trip to use: bus stops by the towns, cargo points
at markets, railway crossings on the north and south roads. make_world.py calls these
for every chunk; each returns the chunk file's list of placements."""
import math
import random
import zlib

STOP_GAP = 45.0          # along the road between the two stops of a town (m)
STOP_ZONE = (8.0, 16.0)  # trigger volume: across, along the lane (m)
END_CLEAR = 220.0        # keep clear of road ends: exits and junction flats (m)
JUNCTION_CLEAR = 70.0    # from a town junction's centre to the nearest stop or crossing (m)

# Railway crossings: chunk, road, fraction of its length. Two on the north road, two on
# the south one, away from the towns' stops.
CROSSINGS = [("Terrain4", "pantura", 0.22), ("Terrain6", "pantura", 0.78),
             ("Terrain12", "selatan", 0.55), ("Terrain14", "selatan", 0.3)]

# Cargo points: chunk, what waits there. At the first town of the chunk.
CARGO = [("Terrain3", "peti"), ("Terrain4", "karung"), ("Terrain6", "motor"), ("Terrain12", "karung"),
         ("Terrain14", "peti"), ("Terrain15", "motor")]


def _nearest(road, x, z):
    """Arc length of the road point nearest to (x, z), and its distance."""
    best, best_s = float("inf"), 0.0
    for p, s in zip(road.pts, road.s):
        d = math.hypot(p[0] - x, p[2] - z)
        if d < best:
            best, best_s = d, s
    return best_s, best


def _town_spot(c, town):
    """The road through or beside a town, and the arc length nearest to its centre."""
    cx, cz = town["centre"]
    best = None
    for r in c.roads:
        if r.length < 2 * END_CLEAR:
            continue
        s, d = _nearest(r, cx, cz)
        s = max(END_CLEAR, min(r.length - END_CLEAR, s))
        if best is None or d < best[2]:
            best = (r, s, d)
    return best


def _clear_of_junctions(c, road, s, reach):
    """s moved along the road, if need be, so that everything within `reach` of it stays
    JUNCTION_CLEAR from the centre of every junction on this road: a shelter must not stand
    in a side street's mouth, nor a queue at the lights stand on the rails."""
    for j in getattr(c, "junctions", []):
        js, jd = _nearest(road, j.centre[0], j.centre[2])
        if jd > 30.0:
            continue
        need = JUNCTION_CLEAR + reach
        if abs(s - js) >= need:
            continue
        after, before = js + need, js - need
        fits_after = after <= road.length - END_CLEAR
        fits_before = before >= END_CLEAR
        if fits_after and (s >= js or not fits_before):
            s = after
        elif fits_before:
            s = before
    return s


def _placement(c, road, s, forward, kind, ident, extra):
    pos, yaw = road.lane_point(s, forward)
    out = {"id": ident, "kind": kind, "road": road.id, "s": round(s, 1),
           "position": [round(pos[0], 2), round(pos[1], 3), round(pos[2], 2)], "yaw": yaw,
           "size": [STOP_ZONE[0], 4.0, STOP_ZONE[1]],
           "forward": forward,
           # From the lane's centre to the kerb on the left of the bus.
           "kerb": round(road.lane_w / 2 + road.style["shoulder"] + 0.5, 2)}
    out.update(extra)
    return out


def stops_of(c):
    out = []
    rnd = random.Random(zlib.crc32(c.name.encode()))
    for ti, town in enumerate(c.towns):
        spot = _town_spot(c, town)
        if not spot:
            continue
        road, s, _ = spot
        s = _clear_of_junctions(c, road, s, STOP_GAP / 2 + STOP_ZONE[1] / 2)
        for k, forward in enumerate((True, False)):
            at = s - STOP_GAP / 2 if forward else s + STOP_GAP / 2
            out.append(_placement(c, road, at, forward, "halte", f"{c.name}/halte{ti}{k}",
                                  {"passengers": rnd.randint(2, 8), "seed": rnd.randint(1, 1 << 30),
                                   "town": town["name"]}))
    return out


def cargo_of(c):
    out = []
    for name, kind in CARGO:
        if name != c.name or not c.towns:
            continue
        spot = _town_spot(c, c.towns[0])
        if not spot:
            continue
        road, s, _ = spot
        at = _clear_of_junctions(c, road, min(road.length - END_CLEAR, s + 140.0), STOP_ZONE[1] / 2)
        out.append(_placement(c, road, at, True, kind, f"{c.name}/pasar", {"seed": len(out) + 7}))
    return out


def crossings_of(c):
    out = []
    for name, rid, f in CROSSINGS:
        if name != c.name:
            continue
        road = c.rd(rid)
        s = _clear_of_junctions(c, road, road.length * f, 10.0)
        p, t = road.at(s)
        yaw = math.degrees(math.atan2(t[0], t[1])) % 360.0
        out.append({"id": f"{c.name}/ka", "kind": "perlintasan", "road": rid, "s": round(s, 1),
                    "position": [round(p[0], 2), round(p[1], 3), round(p[2], 2)], "yaw": round(yaw, 3),
                    "halfWidth": road.half + road.style["shoulder"]})
    return out
