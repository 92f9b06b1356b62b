"""Four-way junctions with traffic lights, for scripts/make_world.py.

Every town gets one: either where the through road already meets the city's own
road (a side street is added opposite a three-way meeting), or a new side street
crossing the through road near the town centre, a dead-end stub each side. Each
junction entry carries its centre, the kerb radius of its corners and four
approaches, in the order the lights give them green (clockwise seen from above):
the road and arc length of the stop line, the way incoming traffic drives along
that road, the stop line across the incoming lane(s), and the light pole.
"""
import math

KERB_RADIUS = 4.0     # corner curves of the asphalt (m)
ZEBRA = 3.0           # depth of the zebra crossing between stop line and junction (m)
STOP_GAP = 1.0        # stop line to zebra (m)
POLE_OUT = 1.2        # pole beyond the asphalt edge (m)


def _norm(v):
    l = math.hypot(v[0], v[1])
    return (v[0] / l, v[1] / l)


def _right(t):
    return (t[1], -t[0])


class Arm:
    """A road leaving the junction: outward distance d from the centre is arc
    length s_node + sign * d on the road."""

    def __init__(self, road, s_node, sign):
        self.road, self.s_node, self.sign = road, s_node, sign

    def outward(self):
        _, t = self.road.at(self.s_node + self.sign * 0.5)
        return t if self.sign > 0 else (-t[0], -t[1])


class Junction:
    def __init__(self, name, centre, arms):
        self.name, self.centre, self.arms = name, centre, arms


def _street(c, Road, style, name, k, centre, y, direction, length):
    d = _norm(direction)
    end = (centre[0] + d[0] * length, centre[1] + d[1] * length)
    return c.road(f"jalan_{name.lower().replace(' ', '_')}_{k}", style, [centre, end], [y, y],
                  flat_start=length, flat_end=length)


LEVEL_FLAT = 6.0     # the through road is level this far each side of a crossing (m)
LEVEL_BLEND = 150.0   # and eases back to its own grade over this (m)


def _level(road, s0):
    """Holds the road level around a crossing, so the flat side street meets it
    at the same height all across."""
    y0 = road.at(s0)[0][1]
    pts = []
    for p, s in zip(road.pts, road.s):
        d = abs(s - s0)
        if d >= LEVEL_FLAT + LEVEL_BLEND:
            pts.append(p)
            continue
        t = max(0.0, (d - LEVEL_FLAT) / LEVEL_BLEND)
        f = t * t * (3 - 2 * t)
        pts.append((p[0], y0 + (p[1] - y0) * f, p[2]))
    road.pts = pts


def cross_street(c, Road, style, town, road_id, near, lengths):
    """A side street crossing `road_id` at its point nearest `near` (x, z), one
    stub each side: lengths = (left of the road's direction, right of it)."""
    road = c.rd(road_id)
    best = min(range(len(road.pts)), key=lambda i: math.hypot(road.pts[i][0] - near[0], road.pts[i][2] - near[1]))
    s0 = road.s[best]
    _level(road, s0)
    p, t = road.at(s0)
    centre = (p[0], p[2])
    r = _right(t)
    arms = [Arm(road, s0, +1), Arm(road, s0, -1)]
    for k, (sign, length) in enumerate(((-1, lengths[0]), (+1, lengths[1]))):
        st = _street(c, Road, style, town, k + 1, centre, p[1], (r[0] * sign, r[1] * sign), length)
        arms.append(Arm(st, 0.0, +1))
    c.junctions.append(Junction(town, (p[0], p[1], p[2]), arms))


def fill_junction(c, Road, style, town, at, length):
    """A meeting of road ends at `at`; with three roads a side street is added
    where the fourth would be (opposite the middle one)."""
    arms = []
    y = None
    for road in c.roads:
        for s, sign in ((0.0, +1), (road.length, -1)):
            p, _ = road.at(s)
            if math.hypot(p[0] - at[0], p[2] - at[1]) < 1.0:
                arms.append(Arm(road, s, sign))
                y = p[1]
    if len(arms) == 3:
        outs = [a.outward() for a in arms]
        # The missing arm points away from the arm that no other is opposite.
        for i, o in enumerate(outs):
            if all(o[0] * q[0] + o[1] * q[1] > -0.9 for j, q in enumerate(outs) if j != i):
                st = _street(c, Road, style, town, 1, at, y, (-o[0], -o[1]), length)
                arms.append(Arm(st, 0.0, +1))
                break
    if len(arms) != 4:
        raise SystemExit(f"{c.name}: the junction of {town} has {len(arms)} arms, not four")
    c.junctions.append(Junction(town, (at[0], y, at[1]), arms))


def _vec(p):
    return [round(p[0], 2), round(p[1], 3), round(p[2], 2)]


def _yaw(t):
    return round(math.degrees(math.atan2(t[0], t[1])) % 360.0, 3)


def entries(c):
    out = []
    for j in c.junctions:
        arms = sorted(j.arms, key=lambda a: math.atan2(a.outward()[0], a.outward()[1]) % (2 * math.pi))
        approaches = []
        for a in arms:
            road = a.road
            out_dir = a.outward()
            # The stop line sits behind the zebra, which starts where the corner
            # curves of the crossing road's asphalt end.
            cross_half = max(b.road.half for b in arms if b is not a)
            dist = cross_half + KERB_RADIUS + ZEBRA + STOP_GAP
            s_stop = a.s_node + a.sign * dist
            p, t = road.at(s_stop)
            t_in = t if a.sign < 0 else (-t[0], -t[1])   # incoming traffic drives toward the centre
            rt = _right(t_in)
            half = road.half
            # Traffic keeps left: the incoming lanes lie left of their travel.
            inner = (p[0], p[1], p[2])
            kerb = (p[0] - rt[0] * half, p[1], p[2] - rt[1] * half)
            off = half + POLE_OUT
            pole = (p[0] - rt[0] * off, p[1], p[2] - rt[1] * off)
            approaches.append({
                "road": road.id, "s": round(s_stop, 2), "incomingForward": a.sign < 0,
                "direction": _yaw(t_in), "lanes": road.style["lanes"], "halfWidth": half,
                "stopLine": [_vec(inner), _vec(kerb)],
                "pole": _vec(pole), "poleYaw": _yaw(out_dir),
                "zebra": [round(dist - STOP_GAP - ZEBRA, 2), round(dist - STOP_GAP, 2)],
            })
        out.append({"id": j.name, "kind": "perempatan", "position": _vec(j.centre), "yaw": 0.0,
                    "kerbRadius": KERB_RADIUS, "approaches": approaches})
    return out


def declare(chunks, Road, style, water_z):
    """The junction of every town, by chunk."""
    def sea_room(x, z, want):
        # Streets toward the sea stop well short of the shore.
        return max(80.0, min(want, water_z(x) - z - 115.0))

    def cross(cname, town, road, near, left, right):
        cross_street(chunks[cname], Road, style, town, road, near, (left, right))

    def fill(cname, town, at, length=180.0):
        fill_junction(chunks[cname], Road, style, town, at, length)

    fill("Terrain2", "Jakarta", (600, 700))
    cross("Terrain2", "Jakarta Timur", "coast_e", (1380, 780), sea_room(1380, 780, 180), 200)
    cross("Terrain3", "Cirebon", "pantura", (3050, 850), sea_room(3050, 850, 180), 200)
    cross("Terrain4", "Pekalongan", "pantura", (5000, 580), sea_room(5000, 580, 180), 200)
    fill("Terrain5", "Semarang", (7000, 700))
    cross("Terrain5", "Semarang Barat", "pantura_w", (6700, 700), sea_room(6700, 700, 180), 150)
    cross("Terrain6", "Rembang", "pantura", (8900, 850), sea_room(8900, 850, 180), 200)
    fill("Terrain7", "Surabaya", (11000, 700))
    cross("Terrain7", "Surabaya Barat", "pantura_w", (10600, 700), sea_room(10600, 700, 200), 150)
    cross("Terrain8", "Probolinggo", "pantura", (13100, 600), sea_room(13100, 600, 150), 200)
    cross("Terrain16", "Banyuwangi", "banyuwangi", (15500, 470), 200, 150)
    cross("Terrain9", "Bogor", "puncak", (782.5, -396), 150, 180)
    cross("Terrain10", "Puncak", "puncak", (2481.5, -1426.5), 150, 150)
    fill("Terrain11", "Bandung", (4000, -900), 200)
    cross("Terrain12", "Tasikmalaya", "selatan", (5700, -1100), 150, 200)
    fill("Terrain13", "Yogyakarta", (6700, -700), 180)
    fill("Terrain13", "Solo", (7000, -700))
    cross("Terrain14", "Madiun", "selatan", (8588, -916), 150, 200)
    fill("Terrain15", "Malang", (11000, -1100), 200)
    for c in chunks.values():
        check(c)


def check(c, STREET_KIND="street"):
    """Side streets stay in the region, clear of other roads and of the fields."""
    minx, minz, maxx, maxz = c.region
    for j in c.junctions:
        for a in j.arms:
            road = a.road
            if road.style["kind"] != STREET_KIND:
                continue
            for p in road.pts:
                if not (minx + 30 <= p[0] <= maxx - 30 and minz + 30 <= p[2] <= maxz - 30):
                    raise SystemExit(f"{c.name}/{road.id}: point {p} too near the region's edge")
                if math.hypot(p[0] - j.centre[0], p[2] - j.centre[2]) < 25:
                    continue
                for other in c.roads:
                    if other is road:
                        continue
                    d = min(math.hypot(p[0] - q[0], p[2] - q[2]) for q in other.pts)
                    if d < other.half + road.half + 12:
                        raise SystemExit(f"{c.name}/{road.id}: {d:.0f} m from road {other.id}")
                for f in c.fields:
                    (fx, fz), (sx, sz) = f["centre"], f["size"]
                    if abs(p[0] - fx) < sx / 2 + 15 and abs(p[2] - fz) < sz / 2 + 15:
                        raise SystemExit(f"{c.name}/{road.id}: runs into a field at {p}")
