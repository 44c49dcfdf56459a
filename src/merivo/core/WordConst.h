/*
 * Names the Word enumeration values that are passed as plain numbers, so each must equal Word's
 * own. Equal numbers can belong to different enumerations: wdCell is a unit of movement,
 * wdWithInTable a kind of selection information, and both are 12.
 */
#pragma once

namespace merivo {

// The word processor's enumeration values that the component passes.
inline constexpr int wdFindStop = 0;
inline constexpr int wdFindContinue = 1;
inline constexpr int wdFindAsk = 2;
inline constexpr int wdReplaceNone = 0;
inline constexpr int wdReplaceAll = 2;
inline constexpr int wdCharacter = 1;
inline constexpr int wdLine = 5;
inline constexpr int wdStory = 6;
inline constexpr int wdCell = 12;
inline constexpr int wdMove = 0;
inline constexpr int wdWithInTable = 12;
inline constexpr int wdStartOfRangeRowNumber = 13;
inline constexpr int wdDeleteCellsEntireRow = 2;
inline constexpr int wdAdjustNone = 0;
inline constexpr int wdWindowStateMaximize = 1;
inline constexpr int wdDoNotSaveChanges = 0;
inline constexpr int wdWordDocument = 0;
inline constexpr int wdFormatDocument = 0;

}  // namespace merivo
