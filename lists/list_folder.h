// The logic of the list folder dialog ("画像ﾘｽﾄﾃﾞｨﾚｸﾄﾘｰの指定"), without its
// widgets: the format box and its name patterns, the folder and file lists
// of the current folder, and what OK writes (ImageDir and FLIST.INF).
#pragma once

#include <string>
#include <vector>

namespace lists {

struct ListFormat {
    std::string label;                  // text of the format box
    std::vector<std::string> patterns;  // "*.bmp" …, tried in this order
};

// "全てのﾌｫｰﾏｯﾄ" (every pattern below, in order), then the format table's
// list labels by list position ("BITMAP", "JPEG", "TIFF", "GIF", "TARGA"),
// then "Mirell", which has no pattern, then the newer formats ("PNG",
// "WEBP", "HEIF", "AVIF"). The first is selected when the dialog opens.
const std::vector<ListFormat>& ListFormats();

// DIRECTORY/ImageDir; "*" (its default) or a folder that no longer exists
// means the current directory.
std::string InitialListFolder();

// Entries of the folder list: "[..]" first (except at the root), then the
// subfolders by name without case.
std::vector<std::string> ListSubfolders(const std::string& folder);
// Where double-clicking `item` of the folder list leads.
std::string EnterSubfolder(const std::string& folder, const std::string& item);

// File names of the folder matching each pattern of the format in turn
// (without case, as the patterns always matched), sorted by name within a
// pattern. Folders are never listed.
std::vector<std::string> ListFolderImages(const std::string& folder, int formatIndex);

// "画像ﾘｽﾄ [%d]".
std::string ImageCountLabel(int count);

// OK: writes ImageDir = folder, then FLIST.INF in the work directory with one
// record "folder/name" per selected name, in the given order, and the count.
bool WriteFolderSelection(const std::string& folder, const std::vector<std::string>& selectedNames);

}  // namespace lists
