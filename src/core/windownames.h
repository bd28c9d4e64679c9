#pragma once

// Code names of the program's windows, as the window registry knows them. Code names the tables
// of menus and terminals list are data of those tables.
namespace win {
inline constexpr char Main[] = "Main";
inline constexpr char back01[] = "back01";
// Orders: editor, print notice, quick entry, lists.
inline constexpr char ord02[] = "ord02";
inline constexpr char prt01[] = "prt01";
inline constexpr char Ord01[] = "Ord01";
inline constexpr char Ord01b[] = "Ord01b";
inline constexpr char Ord03[] = "Ord03";
inline constexpr char art07[] = "art07";
inline constexpr char art07b[] = "art07b";
inline constexpr char art06b[] = "art06b";
// Order archive.
inline constexpr char arc03[] = "arc03";
inline constexpr char arc04[] = "arc04";
inline constexpr char ord04[] = "ord04";
inline constexpr char ord16[] = "ord16";
// Article cards the lists open.
inline constexpr char art03[] = "art03";
inline constexpr char aggean[] = "aggean";
inline constexpr char ali03[] = "ali03";
// Terminals.
inline constexpr char crtpdt3100[] = "crtpdt3100";
inline constexpr char Trxtelex[] = "Trxtelex";
inline constexpr char trxordM[] = "trxordM";
// Order sending.
inline constexpr char trxordMC[] = "trxordMC";
inline constexpr char trxordMB[] = "trxordMB";
// Price-list update, order-server check, program update and manual.
inline constexpr char TrxLis[] = "TrxLis";
inline constexpr char Trxvar[] = "Trxvar";
inline constexpr char agg_software[] = "agg_software";
inline constexpr char trxManuale[] = "trxManuale";
// Offers windows the price-list update closes.
inline constexpr char art16t[] = "art16t";
inline constexpr char art19[] = "art19";
// Shop record and delivery sites.
inline constexpr char cli01[] = "cli01";
inline constexpr char sed02[] = "sed02";
inline constexpr char sed01[] = "sed01";
} // namespace win
