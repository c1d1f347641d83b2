#pragma once
// The robot pictures of the selection screens, drawn from a robot file: a move's first sprite, or
// for the selection cell and the versus screen a picture made from the idle move.
#include <optional>
#include <string_view>

#include "formats/af.h"
#include "formats/surface.h"

namespace icx::render {

// The 51 × 36 head-and-shoulders crop of the selection cell.
inline constexpr int kCellPictureMove = 60;
// The whole figure, scaled up for the versus screen.
inline constexpr int kVersusPictureMove = 61;
// The move the made pictures come from.
inline constexpr int kIdleMove = 11;

struct RobotPicture {
  formats::SurfacePtr surface;
  int x = 0;
  int y = 0;
};

// The picture of move `moveId` of the robot file `fileName` (its raw record `robot`): the move's
// first sprite when it has one; else, for the cell and versus moves, one made from the first
// decodable idle sprite; else nothing.
std::optional<RobotPicture> robotPicture(const formats::AfRaw& robot, std::string_view fileName, int moveId);

}  // namespace icx::render
