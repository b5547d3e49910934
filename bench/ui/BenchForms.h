// The desktop program's windows as main() makes them, for the benchmarks:
// the model, the range dialog, the data window (with its Preview) and the
// main window, torn down in the reverse order.
#pragma once

#include "run/Delivery.h"
#include "ui/QtAdapters.h"
#include "ui/DataWindow.h"
#include "ui/MainWindow.h"
#include "ui/PreviewWindow.h"
#include "ui/RangeDialog.h"
#include "ui/model/MainModel.h"

#include <memory>

struct Forms {
    QtClipboard clipboard;
    std::unique_ptr<fc::ui::MainModel> model = std::make_unique<fc::ui::MainModel>(fc::LibraryHostLink(), clipboard);
    std::unique_ptr<RangeDialog> range = std::make_unique<RangeDialog>();
    std::unique_ptr<DataWindow> data = std::make_unique<DataWindow>(*model);
    std::unique_ptr<MainWindow> main = std::make_unique<MainWindow>(*model, *range, *data);
    ~Forms()
    {
        main.reset();
        data.reset();
        range.reset();
        model.reset();
    }
    PreviewWindow& Preview() { return *data->Preview; }
};
