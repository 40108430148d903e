#pragma once

// Who the desktop program is, as the operating system and the user see it.
namespace veridraft::host::identity {

inline constexpr char kProductName[] = "Veridraft";
inline constexpr char kBundleIdentifier[] = "com.veridraft.desktop";
inline constexpr char kPackageName[] = "veridraft";
inline constexpr char kDescription[] = "Veridraft(베리드래프트) — Korean AEC PDF markup platform";

inline constexpr char kWindowLabel[] = "main";
inline constexpr char kWindowTitle[] = "베리드래프트 — 한국형 건설 도면 마크업·협업 플랫폼";
inline constexpr int kWindowWidth = 1400;
inline constexpr int kWindowHeight = 900;
inline constexpr int kMinimumWidth = 800;
inline constexpr int kMinimumHeight = 600;

inline constexpr char kStartFailure[] = "error while running Veridraft";

}  // namespace veridraft::host::identity
