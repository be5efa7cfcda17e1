#pragma once

// The side of a town or dungeon map's cell in world units, the one measure the maps, the map
// camera and the combat skills share: cell (column, row) has its point at (column, 0, -row) times
// it, and a position belongs to the cell whose point is nearest.
constexpr float kMapCellSize = 5.0f;
