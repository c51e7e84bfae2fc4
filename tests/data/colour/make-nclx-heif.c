/* A HEIF whose colours are described by an nclx colour box (code points
 * of H.273) instead of an ICC profile, as cameras and encoders other than
 * phones write them; heif-enc 1.15 writes no nclx box from a PNG. The
 * picture is a binary PPM (P6, 8 bits), encoded losslessly in RGB
 * (matrix 0), so the stored numbers are the PPM's.
 *
 *   cc make-nclx-heif.c -lheif -o make-nclx-heif
 *   ./make-nclx-heif IN.ppm OUT.heic PRIMARIES TRANSFER
 */
#include <libheif/heif.h>
#include <stdio.h>
#include <stdlib.h>

static int fail(const char* what) {
    fprintf(stderr, "make-nclx-heif: %s\n", what);
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 5) return fail("usage: IN.ppm OUT.heic PRIMARIES TRANSFER");
    FILE* f = fopen(argv[1], "rb");
    int w = 0, h = 0, max = 0;
    if (!f || fscanf(f, "P6 %d %d %d", &w, &h, &max) != 3 || max != 255 || fgetc(f) == EOF)
        return fail("not an 8-bit P6 file");
    struct heif_image* img = NULL;
    if (heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &img).code)
        return fail("heif_image_create");
    heif_image_add_plane(img, heif_channel_interleaved, w, h, 8);
    int stride = 0;
    uint8_t* px = heif_image_get_plane(img, heif_channel_interleaved, &stride);
    for (int y = 0; y < h; ++y)
        if (fread(px + (size_t)y * stride, 3, (size_t)w, f) != (size_t)w) return fail("short PPM");
    fclose(f);

    struct heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    heif_nclx_color_profile_set_color_primaries(nclx, (uint16_t)atoi(argv[3]));
    heif_nclx_color_profile_set_transfer_characteristics(nclx, (uint16_t)atoi(argv[4]));
    heif_nclx_color_profile_set_matrix_coefficients(nclx, 0);
    nclx->full_range_flag = 1;
    heif_image_set_nclx_color_profile(img, nclx);

    struct heif_context* ctx = heif_context_alloc();
    struct heif_encoder* enc = NULL;
    if (heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &enc).code)
        return fail("no HEVC encoder");
    heif_encoder_set_lossless(enc, 1);
    heif_encoder_set_parameter_string(enc, "chroma", "444");
    struct heif_encoding_options* opt = heif_encoding_options_alloc();
    opt->output_nclx_profile = nclx;
    /* By default libheif leaves the box out of 8-bit files for macOS's sake. */
    opt->macOS_compatibility_workaround_no_nclx_profile = 0;
    if (heif_context_encode_image(ctx, img, enc, opt, NULL).code) return fail("encode");
    if (heif_context_write_to_file(ctx, argv[2]).code) return fail("write");
    heif_encoding_options_free(opt);
    heif_encoder_release(enc);
    heif_nclx_color_profile_free(nclx);
    heif_image_release(img);
    heif_context_free(ctx);
    return 0;
}
