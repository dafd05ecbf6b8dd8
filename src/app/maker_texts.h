// The maker's texts that the splash and About panels show: this project's own, kept in
// one place so that a packager can set them.
#pragma once

#include <string_view>

constexpr std::string_view MakerNotice = "A free character counter for plain text files";
constexpr std::string_view MakerContact = "Contact : quillmark@example.org";
constexpr std::string_view MakerEmail = "quillmark@example.org";
constexpr std::string_view MakerWebAddress = "https://quillmark.example.org";
