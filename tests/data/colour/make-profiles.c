/* Two profiles Debian's profile packages do not have, made with Little CMS
 * itself: Display P3 (P3 primaries, D65, the sRGB curve; a matrix-shaper
 * v4 profile as phones embed) and a v4 profile whose colours live only in
 * lookup tables (device RGB to Lab and back through 11-point grids), so
 * that a reader of profiles must evaluate the tables rather than a matrix.
 *
 *   cc make-profiles.c -llcms2 -o make-profiles && ./make-profiles OUTDIR
 */
#include <lcms2.h>
#include <stdio.h>
#include <string.h>

static int save(cmsHPROFILE p, const char* dir, const char* name) {
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", dir, name);
    if (!cmsSaveProfileToFile(p, path)) {
        fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    return 0;
}

static void describe(cmsHPROFILE p, const char* text) {
    cmsMLU* desc = cmsMLUalloc(NULL, 1);
    cmsMLU* cprt = cmsMLUalloc(NULL, 1);
    cmsMLUsetASCII(desc, "en", "US", text);
    cmsMLUsetASCII(cprt, "en", "US", "No copyright, use freely");
    cmsWriteTag(p, cmsSigProfileDescriptionTag, desc);
    cmsWriteTag(p, cmsSigCopyrightTag, cprt);
    cmsMLUfree(desc);
    cmsMLUfree(cprt);
}

static cmsToneCurve* srgb_curve(void) {
    const cmsFloat64Number k[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(NULL, 4, k);
}

static int display_p3(const char* dir) {
    const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE p3 = {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    cmsToneCurve* c = srgb_curve();
    cmsToneCurve* curves[3] = {c, c, c};
    cmsHPROFILE p = cmsCreateRGBProfile(&d65, &p3, curves);
    cmsFreeToneCurve(c);
    if (!p) return 1;
    describe(p, "Display P3");
    const int r = save(p, dir, "display-p3.icc");
    cmsCloseProfile(p);
    return r;
}

/* The colours the tables hold: a wide-gamut matrix-shaper space (BT.2020
 * primaries, gamma 1.8), sampled; the profile itself has no matrix. As a
 * v4 perceptual table must, its black is the perceptual reference medium's
 * (Y = 0.00336 of the white), not zero. */
static cmsHTRANSFORM to_xyz, from_xyz;
static const double black_y = 0.00336;

static cmsInt32Number sample_to_lab(const cmsUInt16Number in[], cmsUInt16Number out[], void* u) {
    (void)u;
    cmsCIEXYZ xyz;
    cmsCIELab lab;
    cmsDoTransform(to_xyz, in, &xyz, 1);
    const cmsCIEXYZ* w = cmsD50_XYZ();
    xyz.X = xyz.X * (1 - black_y) + black_y * w->X;
    xyz.Y = xyz.Y * (1 - black_y) + black_y * w->Y;
    xyz.Z = xyz.Z * (1 - black_y) + black_y * w->Z;
    cmsXYZ2Lab(NULL, &lab, &xyz);
    cmsFloat2LabEncoded(out, &lab);
    return TRUE;
}

static cmsInt32Number sample_from_lab(const cmsUInt16Number in[], cmsUInt16Number out[], void* u) {
    (void)u;
    cmsCIELab lab;
    cmsCIEXYZ xyz;
    cmsLabEncoded2Float(&lab, in);
    cmsLab2XYZ(NULL, &xyz, &lab);
    const cmsCIEXYZ* w = cmsD50_XYZ();
    xyz.X = (xyz.X - black_y * w->X) / (1 - black_y);
    xyz.Y = (xyz.Y - black_y * w->Y) / (1 - black_y);
    xyz.Z = (xyz.Z - black_y * w->Z) / (1 - black_y);
    cmsDoTransform(from_xyz, &xyz, out, 1);
    return TRUE;
}

static cmsPipeline* table(cmsInt32Number (*sampler)(const cmsUInt16Number*, cmsUInt16Number*,
                                                     void*)) {
    cmsPipeline* lut = cmsPipelineAlloc(NULL, 3, 3);
    cmsStage* clut = cmsStageAllocCLut16bit(NULL, 11, 3, 3, NULL);
    if (!lut || !clut || !cmsStageSampleCLut16bit(clut, sampler, NULL, 0)) return NULL;
    cmsToneCurve* id = cmsBuildGamma(NULL, 1.0);
    cmsToneCurve* ids[3] = {id, id, id};
    cmsPipelineInsertStage(lut, cmsAT_BEGIN, cmsStageAllocToneCurves(NULL, 3, ids));
    cmsPipelineInsertStage(lut, cmsAT_END, clut);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(NULL, 3, ids));
    cmsFreeToneCurve(id);
    return lut;
}

static int lut_rgb(const char* dir) {
    const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE bt2020 = {
        {0.708, 0.292, 1.0}, {0.170, 0.797, 1.0}, {0.131, 0.046, 1.0}};
    cmsToneCurve* g = cmsBuildGamma(NULL, 1.8);
    cmsToneCurve* curves[3] = {g, g, g};
    cmsHPROFILE wide = cmsCreateRGBProfile(&d65, &bt2020, curves);
    cmsFreeToneCurve(g);
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    to_xyz = cmsCreateTransform(wide, TYPE_RGB_16, xyz, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                cmsFLAGS_NOOPTIMIZE);
    from_xyz = cmsCreateTransform(xyz, TYPE_XYZ_DBL, wide, TYPE_RGB_16,
                                  INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    if (!to_xyz || !from_xyz) return 1;

    cmsHPROFILE p = cmsCreateProfilePlaceholder(NULL);
    cmsSetProfileVersion(p, 4.3);
    cmsSetDeviceClass(p, cmsSigDisplayClass);
    cmsSetColorSpace(p, cmsSigRgbData);
    cmsSetPCS(p, cmsSigLabData);
    cmsSetHeaderRenderingIntent(p, INTENT_PERCEPTUAL);
    describe(p, "LUT-based RGB v4");
    cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipeline* a2b = table(sample_to_lab);
    cmsPipeline* b2a = table(sample_from_lab);
    if (!a2b || !b2a) return 1;
    int ok = cmsWriteTag(p, cmsSigAToB0Tag, a2b) && cmsWriteTag(p, cmsSigBToA0Tag, b2a);
    cmsPipelineFree(a2b);
    cmsPipelineFree(b2a);
    const int r = ok ? save(p, dir, "lut-rgb-v4.icc") : 1;
    cmsCloseProfile(p);
    cmsDeleteTransform(to_xyz);
    cmsDeleteTransform(from_xyz);
    cmsCloseProfile(xyz);
    cmsCloseProfile(wide);
    return r;
}

int main(int argc, char** argv) {
    const char* dir = argc > 1 ? argv[1] : ".";
    return display_p3(dir) | lut_rgb(dir);
}
