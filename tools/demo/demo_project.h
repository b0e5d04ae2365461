// The demo project: a packed project file with its page packs and one
// resource file, written entirely by our own code. Every table is written
// with the column list of the loader that reads it, by column name, so the
// file always matches the player.
//
// What it holds: a start window of five pages (captions, shapes, images,
// TeX text; hover highlights; navigation by click and by Enter on a lit
// button), a second window opened from the images page, and a last page
// that computes a product into a caption when its Compute button is clicked
// and whose Finish button closes the project. The TeX page's captions are
// typeset from bitmap TeX fonts that the TeX font maker makes from Latin
// Modern into pack 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::demo {

// The file names the demo writes into its folder.
inline constexpr const char* kProjectFile = "demo.kvq";

// Windows, pages and objects, for the walk script and the tests.
struct DemoIds {
  static constexpr std::int32_t kMainWindow = 1;
  static constexpr std::int32_t kSecondWindow = 2;

  static constexpr std::int32_t kWelcomePage = 1;
  static constexpr std::int32_t kShapesPage = 2;
  static constexpr std::int32_t kImagesPage = 3;
  static constexpr std::int32_t kGoodbyePage = 4;
  static constexpr std::int32_t kTexPage = 5;
  static constexpr std::int32_t kSecondPage = 10;

  // Buttons (shapes) and what they do.
  static constexpr std::int32_t kWelcomeNext = 102;    // to the shapes page
  static constexpr std::int32_t kShapesBack = 205;     // to the welcome page
  static constexpr std::int32_t kShapesNext = 206;     // to the images page
  static constexpr std::int32_t kShapesFadeIn = 210;   // fades the lamp in
  static constexpr std::int32_t kShapesFadeOut = 212;  // and out again
  static constexpr std::int32_t kShapesLamp = 214;     // the shape they fade
  static constexpr std::int32_t kImagesOpen = 305;     // opens the second window
  static constexpr std::int32_t kImagesNext = 306;     // to the TeX page
  static constexpr std::int32_t kTexBack = 505;        // to the images page
  static constexpr std::int32_t kTexNext = 506;        // to the goodbye page
  static constexpr std::int32_t kFinish = 402;         // closes the project
  static constexpr std::int32_t kCompute = 406;        // sets the product caption
  static constexpr std::int32_t kProductText = 405;    // the caption it sets
  static constexpr std::int32_t kSecondClose = 1002;   // closes the second window

  // The images of the images page.
  static constexpr std::int32_t kNaturalImage = 301;    // natural size, from the pack
  static constexpr std::int32_t kStretchedImage = 302;  // stretched, from the pack
  static constexpr std::int32_t kFileImage = 303;       // natural size, from a file

  // The TeX page: a caption that leads on to the goodbye page when clicked,
  // and the picture beside it.
  static constexpr std::int32_t kTexLink = 508;
  static constexpr std::int32_t kTexImage = 509;

  // Every page of the project.
  static constexpr std::int32_t kPages[] = {kWelcomePage, kShapesPage,  kImagesPage,
                                            kTexPage,     kGoodbyePage, kSecondPage};
};

// Writes the demo project into folder (created when missing). Answers an
// empty string on success, else what went wrong.
std::string WriteDemoProject(const std::string& folder);

}  // namespace kv::demo
