// The printer device on a QPrinter: a CUPS queue or a PDF file.
#pragma once

#include <QPainter>
#include <QPrinter>
#include <memory>
#include <string>
#include <vector>

#include "printing/qt/page_picture.h"
#include "printing/qt/painter_device.h"

namespace printing {

// The smallest type a reader can still make out on paper.
inline constexpr int kLeastPrintPoints = 6;

// After the path of a printer profile that cannot be used.
inline constexpr const char* kPrinterProfileRefusedText =
    "--ﾌﾟﾘﾝﾀｰの色ﾌﾟﾛﾌｧｲﾙが使えません。sRGBとして印刷します。";

class QtPrinterDevice : public PainterDevice {
  public:
    explicit QtPrinterDevice(std::unique_ptr<QPrinter> printer);
    ~QtPrinterDevice() override;

    // The printable area in device pixels at the printer's resolution.
    int HorzRes() const override;
    int VertRes() const override;
    int StartDoc(const std::string& docName) override;
    int EndDoc() override;
    int StartPage() override;
    int EndPage() override;
    // Text on paper is never smaller than kLeastPrintPoints: a font asked
    // smaller (a calendar of twelve months on a small paper) is drawn at it.
    void SelectFont(const LOGFONTA& font) override;
    // Area-averaged to the printed size, one image per distinct picture.
    int DrawPicture(int xDest, int yDest, int wDest, int hDest, const PagePicture& p) override;
    // Distinct pictures of the document so far.
    std::size_t PictureCount() const { return pictures_.Size(); }
    // Pictures reach a printer converted to this profile (empty: sRGB); a
    // PDF file always gets sRGB, which its output intent declares.
    void SetOutputProfile(std::vector<std::uint8_t> icc, formats::ColourIntent intent);
    // The chosen profile could not be used: `message` is said once when the
    // job starts (not when the page is only measured), and pictures go as
    // sRGB.
    void SetOutputProfileRefused(std::string message) { profileRefused_ = std::move(message); }
    const std::vector<std::uint8_t>& OutputProfile() const { return outputProfile_; }
    // A PDF file is written beside its name and takes the name only when
    // the document ended well: a failed job leaves the file that was there.
    void SetStagedOutput(bool on) { staged_ = on; }
    // A borderless page: pictures that fill it reach 1 mm past the paper.
    void SetBorderless(bool on);
    int BleedPixels() const override { return bleed_; }

    QPrinter& printer() { return *printer_; }

  private:
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    PagePictures pictures_;
    bool inDoc_ = false;
    int pagesStarted_ = 0;
    bool failed_ = false;
    bool staged_ = false;
    int bleed_ = 0;
    std::string target_, temp_;
    std::vector<std::uint8_t> outputProfile_;
    formats::ColourIntent intent_ = formats::ColourIntent::Perceptual;
    std::string profileRefused_;
};

}  // namespace printing
