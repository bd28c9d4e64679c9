#pragma once

class Session;
class WindowRegistry;

// Code names of the catalogue tools' windows that only the main window's menus name.
namespace catalogo::finestre {
inline constexpr char art03a[] = "art03a";
inline constexpr char ali02[] = "ali02";
inline constexpr char ali01[] = "ali01";
} // namespace catalogo::finestre

// Windows of the catalogue tools: the article card and its variant, the barcode aliases, the
// barcode conversion card and its two lists.
void registerCatalogueTools(WindowRegistry &windows, Session &session);
