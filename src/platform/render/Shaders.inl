// GLSL sources of the renderer, written for GLSL 3.30 core and GLSL ES 3.00 alike: only
// the version line differs (see gl::versionHeader()).

static const char* kFrameBlock = R"(
layout(std140) uniform Frame {
    mat4 uView;
    mat4 uProj;
    mat4 uViewProj;
    mat4 uShadowMat;
    mat4 uInvSkyViewProj;
    vec4 uCamPos;        // xyz; w: shadows on
    vec4 uSunDir;        // direction the sunlight travels; w: 1 with a sun
    vec4 uSunColor;
    vec4 uAmbientSky;
    vec4 uAmbientGround;
    vec4 uFogColor;
    vec4 uFogParams;     // mode (0 none, 1 linear, 2 exp, 3 exp2), density, start, end
    vec4 uLightPos[8];   // xyz; w range
    vec4 uLightColor[8]; // rgb colour × intensity; w: 1 point, 2 spot
    vec4 uLightDir[8];   // spot axis; w cos(outer half angle)
    vec4 uLightMisc[8];  // x cos(inner half angle)
    ivec4 uCounts;       // x: local lights
    vec4 uTime;
};
)";

static const char* kStandardVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
// Per instance: the object's matrix and its normal matrix.
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec3 iNormal0;
layout(location = 9) in vec3 iNormal1;
layout(location = 10) in vec3 iNormal2;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 w = model * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProj * w;
}
)";

static const char* kStandardFS = R"(
uniform sampler2D uMainTex;
uniform sampler2D uEmissionMap;
uniform highp sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform vec4 uMainST;
uniform vec4 uEmissionColor;
uniform vec4 uEmissionST;
uniform float uHasEmissionMap;
uniform float uGloss;
uniform float uLit;
uniform float uCutoff;
uniform float uReceiveShadows;
uniform float uMainTexSrgb;
uniform float uBumpScale;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;

float sunShadow(vec3 n, vec3 l) {
    if (uCamPos.w < 0.5 || uReceiveShadows < 0.5) return 1.0;
    vec4 p = uShadowMat * vec4(vWorld + n * 0.05, 1.0);
    vec3 s = p.xyz / p.w;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.003 * (1.0 - max(dot(n, l), 0.0));
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float sum = 0.0;
    sum += texture(uShadowMap, vec3(s.xy + vec2(-0.5, -0.5) * texel, s.z - bias));
    sum += texture(uShadowMap, vec3(s.xy + vec2( 0.5, -0.5) * texel, s.z - bias));
    sum += texture(uShadowMap, vec3(s.xy + vec2(-0.5,  0.5) * texel, s.z - bias));
    sum += texture(uShadowMap, vec3(s.xy + vec2( 0.5,  0.5) * texel, s.z - bias));
    return sum * 0.25;
}

// Colours are authored as they look on screen (sRGB); lighting adds light, which is only
// right in linear values, so colours are decoded before and the result encoded after.
vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 toScreen(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }
// A light's colour times its intensity: the colour is decoded, the intensity kept.
vec3 lightLinear(vec3 c) {
    float k = max(max(c.r, max(c.g, c.b)), 1.0);
    return toLinear(c / k) * k;
}
// A filmic curve on the brightness: bright sunlit walls roll off instead of clipping to
// flat white, and colours keep their hue and saturation (a curve per channel would turn
// the grass neon). What still exceeds 1 fades to white.
float filmic(float x) { return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0); }
vec3 toneMap(vec3 c) {
    c *= 0.85;
    float l = dot(c, vec3(0.2126, 0.7152, 0.0722));
    if (l <= 1e-5) return vec3(0.0);
    float t = filmic(l);
    vec3 m = c * (t / l);
    float peak = max(m.r, max(m.g, m.b));
    return peak > 1.0 ? mix(m / peak, vec3(1.0), clamp((peak - 1.0) / peak, 0.0, 1.0)) : m;
}

// Relief from the texture's brightness, without tangents: the brightness's change across
// the pixel tilts the normal against the surface's own slopes.
vec3 bumped(vec3 n, float h) {
    vec3 dpx = dFdx(vWorld), dpy = dFdy(vWorld);
    vec3 r1 = cross(dpy, n), r2 = cross(n, dpx);
    float det = dot(dpx, r1);
    if (abs(det) < 1e-12) return n;
    vec3 grad = sign(det) * (dFdx(h) * r1 + dFdy(h) * r2);
    return normalize(abs(det) * n - uBumpScale * grad);
}

void main() {
    vec4 tex = texture(uMainTex, vUV * uMainST.xy + uMainST.zw);
    vec4 tint = uColor * vColor;
    float alpha = tex.a * tint.a;
    if (alpha < uCutoff) discard;
    // Emission is a colour on screen (a lamp's glass, a lit sign): added after the light,
    // as it is authored.
    vec3 albedoScreen = (uMainTexSrgb > 0.5 ? toScreen(tex.rgb) : tex.rgb) * tint.rgb;
    vec3 emission = uHasEmissionMap > 0.5 ? texture(uEmissionMap, vUV * uEmissionST.xy + uEmissionST.zw).rgb * uEmissionColor.rgb
                                          : albedoScreen * uEmissionColor.rgb;
    vec3 c;
    if (uLit > 0.5) {
        vec3 texLinear = uMainTexSrgb > 0.5 ? tex.rgb : toLinear(tex.rgb);
        vec3 albedo = texLinear * toLinear(tint.rgb);
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        if (uBumpScale > 0.0) n = bumped(n, dot(texLinear, vec3(0.3, 0.5, 0.2)));
        vec3 v = normalize(uCamPos.xyz - vWorld);
        // Hemisphere ambient: the sky's colour from above, the ground's bounce from below.
        vec3 light = mix(lightLinear(uAmbientGround.rgb), lightLinear(uAmbientSky.rgb), n.y * 0.5 + 0.5);
        vec3 specular = vec3(0.0);
        float shininess = mix(8.0, 160.0, uGloss);
        if (uSunDir.w > 0.5) {
            vec3 l = -uSunDir.xyz;
            float ndl = max(dot(n, l), 0.0);
            if (ndl > 0.0) {
                float sh = sunShadow(normalize(vNormal), l);
                vec3 sun = lightLinear(uSunColor.rgb);
                light += sun * ndl * sh;
                specular += sun * pow(max(dot(n, normalize(l + v)), 0.0), shininess) * uGloss * sh;
            }
        }
        for (int i = 0; i < uCounts.x; ++i) {
            vec3 d = uLightPos[i].xyz - vWorld;
            float dist = length(d);
            float range = uLightPos[i].w;
            if (dist >= range || dist <= 0.0) continue;
            vec3 l = d / dist;
            float q = dist / range;
            float att = clamp(1.0 - q * q, 0.0, 1.0);
            att = att * att / (1.0 + 4.0 * q * q);
            if (uLightColor[i].w > 1.5) {
                float cd = dot(-l, uLightDir[i].xyz);
                att *= smoothstep(uLightDir[i].w, uLightMisc[i].x, cd);
            }
            float ndl = max(dot(n, l), 0.0);
            vec3 lc = lightLinear(uLightColor[i].rgb);
            light += lc * ndl * att;
            specular += lc * pow(max(dot(n, normalize(l + v)), 0.0), shininess) * uGloss * att;
        }
        c = toScreen(toneMap(albedo * light + specular)) + emission;
    } else {
        // Unlit surfaces show their colour as it is.
        c = albedoScreen + emission;
    }
    // Fog mixes in screen colours, so that the far land melts into the sky's horizon.
    int mode = int(uFogParams.x + 0.5);
    if (mode > 0) {
        float dist = length(uCamPos.xyz - vWorld);
        float f;
        if (mode == 1) f = clamp((uFogParams.w - dist) / max(uFogParams.w - uFogParams.z, 0.001), 0.0, 1.0);
        else if (mode == 2) f = exp(-uFogParams.y * dist);
        else f = exp(-(uFogParams.y * dist) * (uFogParams.y * dist));
        c = mix(uFogColor.rgb, c, f);
    }
    fragColor = vec4(c, alpha);
}
)";

static const char* kShadowVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0); }
)";

static const char* kShadowFS = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

static const char* kSkyVS = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

static const char* kSkyFS = R"(
uniform vec4 uSkyTop;
uniform vec4 uSkyHorizon;
uniform vec4 uSkyGround;
uniform vec4 uSkySun;      // rgb sun colour; w sun disc size (0..1)
uniform vec4 uSkyMisc;     // x stars, y exposure
uniform vec4 uPeaks[12];    // summit x, z; height; foot radius
uniform int uPeakCount;
in vec2 vNdc;
out vec4 fragColor;
float hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
void main() {
    vec4 p = uInvSkyViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(p.xyz / p.w);
    vec3 c;
    if (d.y >= 0.0) c = mix(uSkyHorizon.rgb, uSkyTop.rgb, pow(d.y, 0.45));
    else c = mix(uSkyHorizon.rgb, uSkyGround.rgb, pow(min(-d.y * 3.0, 1.0), 0.5));
    if (uSunDir.w > 0.5 && uSkySun.w > 0.0) {
        float s = dot(d, -uSunDir.xyz);
        float size = mix(0.9995, 0.995, uSkySun.w);
        c += uSkySun.rgb * (smoothstep(size - 0.0008, size, s) + 0.25 * pow(max(s, 0.0), 64.0));
    }
    // Distant volcanoes: for each, the height of its cone where this line of sight passes
    // closest to the summit, as an angle over the horizon. Concave flanks, a flat crater
    // rim with a dip, ribs of erosion; bare rock near the top, haze with distance.
    float elev = asin(clamp(d.y, -1.0, 1.0));
    vec2 dh = normalize(d.xz + vec2(1e-6));
    float nearest = 1e30;
    vec3 peak = c;
    float peakHaze = 1.0;
    for (int i = 0; i < uPeakCount; ++i) {
        vec2 to = uPeaks[i].xy - uCamPos.xz;
        float D = length(to);
        float Z = uPeaks[i].z, R = uPeaks[i].w;
        float along = dot(to, dh);
        if (along <= 0.0 || Z <= uCamPos.y || D >= nearest) continue;
        float across = to.x * dh.y - to.y * dh.x;  // the sight line's offset from the summit
        float r = abs(across);
        if (r >= R) continue;
        float rc = 0.07 * R;
        float h = Z * pow(1.0 - max(r, rc) / R, 1.7) - Z * 0.035 * (1.0 - smoothstep(0.0, rc, r));
        float top = atan(h - uCamPos.y, along);
        if (elev > top) continue;
        nearest = D;
        float y = (uCamPos.y + tan(elev) * along) / Z;  // this pixel's height on the mountain
        float lit = uSunDir.w > 0.5 ? 0.9 + 0.16 * clamp(across / R * 4.0, -1.0, 1.0) * sign(uSunDir.x * dh.y - uSunDir.z * dh.x) : 0.9;
        float ribs = 0.93 + 0.07 * sin(r / R * 90.0 + float(i) * 1.7);
        vec3 forest = uSkyHorizon.rgb * vec3(0.42, 0.52, 0.48);
        vec3 rock = uSkyHorizon.rgb * vec3(0.66, 0.62, 0.6);
        peak = mix(forest, rock, smoothstep(0.68, 0.8, y)) * lit * ribs;
        peakHaze = clamp(1.0 - exp(-D / 14000.0), 0.2, 0.8);
        peakHaze = mix(peakHaze, 1.0, (1.0 - smoothstep(0.0, 0.04, elev)) * 0.6);  // the foot sinks into the haze
    }
    c = mix(peak, c, peakHaze);
    if (uSkyMisc.x > 0.0 && d.y > 0.02) {
        vec3 cell = floor(d * 300.0);
        float h = hash(cell);
        float star = step(1.0 - 0.004 * uSkyMisc.x, h) * smoothstep(0.02, 0.2, d.y);
        c += vec3(star) * (0.6 + 0.4 * hash(cell + 7.0));
    }
    fragColor = vec4(c * uSkyMisc.y, 1.0);
}
)";

// Particles: each particle is a quad whose corners are spread on the GPU. aPos is the
// centre, aNormal the half axis (velocity streak, or zero for a billboard), aUV the
// corner (±half width, ±1 along the axis).
static const char* kParticleVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
out vec4 vColor;
out vec2 vCorner;
out vec3 vWorld;
void main() {
    vec3 toCam = normalize(uCamPos.xyz - aPos);
    vec3 axis = aNormal;
    float halfWidth = abs(aUV.x);
    if (dot(axis, axis) < 1e-8) axis = vec3(uView[0][1], uView[1][1], uView[2][1]) * halfWidth;
    vec3 side = cross(axis, toCam);
    float sl = length(side);
    side = sl > 1e-6 ? side / sl : vec3(uView[0][0], uView[1][0], uView[2][0]);
    vec3 w = aPos + axis * aUV.y + side * aUV.x;
    vWorld = w;
    vColor = aColor;
    vCorner = vec2(sign(aUV.x), aUV.y);
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

static const char* kParticleFS = R"(
uniform sampler2D uMainTex;
uniform vec4 uColor;
in vec4 vColor;
in vec2 vCorner;
in vec3 vWorld;
out vec4 fragColor;
void main() {
    float across = 1.0 - abs(vCorner.x);
    float along = 1.0 - abs(vCorner.y);
    vec4 t = texture(uMainTex, vCorner * 0.5 + 0.5);
    vec4 c = vColor * uColor * t;
    c.a *= smoothstep(0.0, 0.6, across) * smoothstep(0.0, 0.3, along);
    int mode = int(uFogParams.x + 0.5);
    if (mode > 0) {
        float dist = length(uCamPos.xyz - vWorld);
        float f = mode == 1 ? clamp((uFogParams.w - dist) / max(uFogParams.w - uFogParams.z, 0.001), 0.0, 1.0)
                : mode == 2 ? exp(-uFogParams.y * dist) : exp(-(uFogParams.y * dist) * (uFogParams.y * dist));
        c.rgb = mix(uFogColor.rgb, c.rgb, f);
    }
    fragColor = c;
}
)";
