// Printing lands here.
