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


# The estuary on the north coast road: the river's bridge is shut for works, and two
# ferries, one for each direction of travel, carry the buses across beside it. Chunk,
# road, the river's middle on the road (a level straight stretch east of Cirebon).
RIVERS = [("Terrain3", "pantura", (3475.0, 775.0))]
RIVER_HALF = 50.0     # from the river's middle to each bank, along the road (m)
RIVER_BANK = 16.0     # the bank's slope from the water up to the land (m)
RIVER_BACK = -170.0   # where the river begins inland, to the road's left side (m)
RIVER_AHEAD = 420.0   # and how far it runs on to the sea (m)
LANE_CLOSED = 80.0    # traffic's lanes end this far either side of the river's middle (m)
FERRY_SIDE = 22.0     # the ferry's lane from the road's centre line, on the traffic's left (m)
FERRY_LEN, FERRY_BEAM = 30.0, 11.0
BERTH = 44.0          # the quays' faces from the river's middle (m)
QUAY_DEPTH = 38.0     # each quay reaches inland from its face past the bank's slope (m)
DETOUR_OUT = 130.0    # the way to the ferry leaves the lane this far before the river (m)
DETOUR_EASE = 60.0    # and takes this long to reach the ferry's lane (m)


def _frame(road, s):
    """The river's frame: its middle on the road, the road's direction, its left."""
    p, t = road.at(s)
    return p, t, (-t[1], t[0])


def _pt(p, t, left, a, l, y):
    return [round(p[0] + t[0] * a + left[0] * l, 2), round(y, 3), round(p[2] + t[1] * a + left[1] * l, 2)]


def closed_ranges(c):
    """Per road id, the arc lengths the closed bridge takes out of traffic's lanes."""
    out = {}
    for name, rid, at in RIVERS:
        if name == c.name:
            s = _nearest(c.rd(rid), *at)[0]
            out.setdefault(rid, []).append((s - LANE_CLOSED, s + LANE_CLOSED))
    return out


def ferries_of(c):
    out = []
    for name, rid, at in RIVERS:
        if name != c.name:
            continue
        road = c.rd(rid)
        s = _nearest(road, *at)[0]
        p, t, left = _frame(road, s)
        deck = p[1]
        yaw = math.degrees(math.atan2(t[0], t[1])) % 360.0
        out.append({"id": f"{c.name}/sungai", "kind": "sungai", "road": rid, "s": round(s, 1),
                    "position": [round(p[0], 2), round(deck, 3), round(p[2], 2)], "yaw": round(yaw, 3),
                    "halfWidth": RIVER_HALF, "bank": RIVER_BANK, "back": RIVER_BACK, "ahead": RIVER_AHEAD,
                    "closed": [round(s - LANE_CLOSED, 1), round(s + LANE_CLOSED, 1)],
                    "roadHalfWidth": road.half + road.style["shoulder"],
                    "ferrySide": FERRY_SIDE, "berth": BERTH, "quayDepth": QUAY_DEPTH, "beam": FERRY_BEAM,
                    "text": "JEMBATAN DITUTUP"})
        lane = (road.style["lanes"] - 0.5) * road.lane_w
        for k, forward in enumerate((True, False)):
            # In the travel frame of this direction: a along the way, l to its left.
            tt = t if forward else (-t[0], -t[1])
            lf = (-tt[1], tt[0])
            mid = BERTH - FERRY_LEN / 2
            detour = []
            a = -DETOUR_OUT
            while a <= DETOUR_OUT + 1e-6:
                e = max(0.0, min(1.0, (abs(a) - (DETOUR_OUT - DETOUR_EASE)) / (DETOUR_EASE - 20.0)))
                e = e * e * (3 - 2 * e)
                off = FERRY_SIDE + (lane - FERRY_SIDE) * e
                hs = s + (a if forward else -a)
                detour.append(_pt(p, tt, lf, a, off, road.at(hs)[0][1]))
                a += 5.0
            out.append({"id": f"{c.name}/kapal{k}", "kind": "kapal", "road": rid, "s": round(s, 1), "forward": forward,
                        "position": _pt(p, tt, lf, -mid, FERRY_SIDE, deck), "yaw": round(math.degrees(math.atan2(tt[0], tt[1])) % 360.0, 3),
                        "to": _pt(p, tt, lf, mid, FERRY_SIDE, deck), "length": FERRY_LEN, "beam": FERRY_BEAM,
                        "name": "KMP Cimanuk" if forward else "KMP Kali Sewo", "detour": detour})
    return out


# The ferry harbour at Banyuwangi, where the ships leave for Bali: a pier out into the sea
# with a ferry moored at it. Chunk, where the pier meets the shore, its heading.
HARBOURS = [("Terrain16", (15350.0, 1085.0), 20.0)]


def harbours_of(c, water_z):
    out = []
    for name, (x, z), yaw in HARBOURS:
        if name != c.name:
            continue
        z = water_z(x) - 15.0
        out.append({"id": f"{c.name}/pelabuhan", "kind": "pelabuhan", "position": [x, 0.0, round(z, 2)], "yaw": yaw,
                    "pier": 160.0, "length": 60.0, "beam": 16.0, "name": "KMP Ketapang"})
    return out
