#pragma once
// The 32 x 32 icons of the stream tree, by the instrument's icon numbers (TS, Non TS and ISDB-T roots,
// tables, elementary streams, PCR plain and stressed, scrambled streams, errors), drawn once and kept.

#include <QIcon>

QIcon StreamIcon(int number);
