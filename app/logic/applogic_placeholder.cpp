// Start-up logic lands here.
