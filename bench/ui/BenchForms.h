// The desktop program's windows as main() makes them, for the benchmarks:
// the model, the range dialog, the data window (with its Preview) and the
// main window, torn down in the reverse order.
#pragma once

#include "run/Delivery.h"
#include "ui/QtAdapters.h"
#include "ui/UnitData.h"
#include "ui/UnitMain.h"
#include "ui/UnitPreview.h"
#include "ui/UnitSetRange.h"
#include "ui/model/MainModel.h"

#include <memory>

struct Forms {
    TClipboard clipboard;
    std::unique_ptr<fc::ui::MainModel> model = std::make_unique<fc::ui::MainModel>(fc::LibraryHostLink(), clipboard);
    std::unique_ptr<TFormSetRange> range = std::make_unique<TFormSetRange>();
    std::unique_ptr<TFormData> data = std::make_unique<TFormData>(*model);
    std::unique_ptr<TMainForm> main = std::make_unique<TMainForm>(*model, *range, *data);
    ~Forms()
    {
        main.reset();
        data.reset();
        range.reset();
        model.reset();
    }
    TFormPreview& Preview() { return *data->Preview; }
};
